#include "services/audio_capture.h"

#include "core/error.h"
#include "services/audio_player_portaudio.h"

#include <optional>
#include <portaudio.h>

namespace tessomir {
namespace {

class PortAudioSource final : public AudioSource {
public:
    ~PortAudioSource() override { close(); }

    void open() override {
        session_.emplace();
        if (!session_->ok()) {
            const QString why = session_->error();
            session_.reset();
            throw Error(why);
        }
        PaError error;
        {
            std::lock_guard lock(portaudio_mutex());
            error = Pa_OpenDefaultStream(&stream_, kChannels, 0, paInt16, kSampleRate,
                                         kFramesPerBlock, nullptr, nullptr);
        }
        if (error == paNoError) error = Pa_StartStream(stream_);
        if (error != paNoError) {
            close();
            throw Error(pa_text(error));
        }
    }

    QByteArray read_block() override {
        QByteArray block(kFramesPerBlock * kChannels * kSampleWidth, '\0');
        const PaError error = Pa_ReadStream(stream_, block.data(), kFramesPerBlock);
        // On overflow some input was lost before this block; the block itself is good.
        if (error != paNoError && error != paInputOverflowed) throw Error(pa_text(error));
        return block;
    }

    void close() override {
        if (stream_) {
            Pa_StopStream(stream_);
            std::lock_guard lock(portaudio_mutex());
            Pa_CloseStream(stream_);
            stream_ = nullptr;
        }
        session_.reset();
    }

private:
    QString pa_text(PaError error) const { return QString::fromUtf8(Pa_GetErrorText(error)); }

    std::optional<PortAudioSession> session_;
    PaStream* stream_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioSource> make_portaudio_source() { return std::make_unique<PortAudioSource>(); }

AudioCaptureStatus probe_audio_capture() {
    PortAudioSession session;
    if (!session.ok()) return AudioCaptureStatus::LibraryMissing;
    std::lock_guard lock(portaudio_mutex());
    return Pa_GetDefaultInputDevice() != paNoDevice ? AudioCaptureStatus::Available
                                                    : AudioCaptureStatus::NoInputDevice;
}

}  // namespace tessomir
