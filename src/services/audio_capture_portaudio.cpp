/*
 * Records microphone blocks through a PortAudio stream and probes whether recording is possible.
 * PortAudioSource owns a session and a stream: open creates the session first, read_block fetches
 * one block at a time, and close ends the stream before the session. Opening and closing the
 * stream and the probe's device query run under portaudio_mutex; starting, reading and stopping do
 * not.
 */
#include "services/audio_capture.h"

#include "core/error.h"
#include "services/audio_player_portaudio.h"

#include <optional>

namespace tessomir {
namespace {

class PortAudioSource final : public AudioSource {
public:
    ~PortAudioSource() override { close(); }

    void open() override {
        session_.emplace();
        if (!session_->ok()) {
            // Copied before the reset, which destroys the session the text comes from.
            const QString why = session_->error();
            session_.reset();
            throw Error(why);
        }
        PaError error;
        {
            std::lock_guard lock(portaudio_mutex());
            // No callback is given, which makes this a blocking stream, the kind read_stream
            // needs.
            error = pa().open_default_stream(&stream_, kChannels, 0, paInt16, kSampleRate,
                                         kFramesPerBlock, nullptr, nullptr);
        }
        if (error == paNoError) error = pa().start_stream(stream_);
        if (error != paNoError) {
            close();
            throw Error(pa_text(error));
        }
    }

    QByteArray read_block() override {
        // 1024 frames * 1 channel * 2 bytes = 2048 bytes, while read_stream counts in frames and
        // gets 1024.
        QByteArray block(kFramesPerBlock * kChannels * kSampleWidth, '\0');
        const PaError error = pa().read_stream(stream_, block.data(), kFramesPerBlock);
        // On overflow some input was lost before this block; the block itself is good.
        if (error != paNoError && error != paInputOverflowed) throw Error(pa_text(error));
        return block;
    }

    void close() override {
        // stream_ is null again after a close, so the destructor may call close a second time.
        if (stream_) {
            pa().stop_stream(stream_);
            std::lock_guard lock(portaudio_mutex());
            pa().close_stream(stream_);
            stream_ = nullptr;
        }
        // Comes last because pa() reaches the library through session_.
        session_.reset();
    }

private:
    // Only while the session is open and ok.
    const PortAudioApi& pa() const { return session_->api(); }
    QString pa_text(PaError error) const { return QString::fromUtf8(pa().error_text(error)); }

    std::optional<PortAudioSession> session_;
    PaStream* stream_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioSource> make_portaudio_source() { return std::make_unique<PortAudioSource>(); }

AudioCaptureStatus probe_audio_capture_on(const PortAudioLibrary& library) {
    PortAudioSession session(library);
    if (!session.ok()) return AudioCaptureStatus::LibraryMissing;
    // Declared after session, so the lock is released before the session is destroyed.
    std::lock_guard lock(portaudio_mutex());
    return session.api().default_input_device() != paNoDevice ? AudioCaptureStatus::Available
                                                              : AudioCaptureStatus::NoInputDevice;
}

AudioCaptureStatus probe_audio_capture() { return probe_audio_capture_on(system_portaudio_library()); }

}  // namespace tessomir
