// SPDX-License-Identifier: GPL-3.0-or-later
// The AudioDevice of PortAudio's default devices: blocking-mode streams (no callback), of
// which only the calls that do not wait are used for samples.
#include "services/audio_device.h"

#include "core/error.h"
#include "services/audio_player_portaudio.h"

#include <optional>
#include <portaudio.h>

namespace tessomir {
namespace {

// Implements the audio device on PortAudio, with one stream class serving both directions. Opening
// a stream starts a PortAudio session, opens the default device under the shared lock and starts
// it; closing runs the same steps backwards. The device object itself holds no state, so each
// stream owns its session and its handle. PortAudio error codes become Error exceptions, except
// for the underflow and overflow codes that read and write let pass.
PaSampleFormat sample_format(int width) {
    switch (width) {
    case 1: return paUInt8;
    case 2: return paInt16;
    case 3: return paInt24;
    case 4: return paInt32;
    default: throw Error(QStringLiteral("不支持的采样位数: %1").arg(width * 8));
    }
}

class PortAudioStream final : public AudioStream {
public:
    // Opens and starts a stream with `input_channels` or `output_channels`; throws Error.
    PortAudioStream(int input_channels, int output_channels, const WavFormat& format,
                    unsigned long frames_per_buffer) {
        // The session comes first because PortAudio must be initialised before a stream can be
        // opened. If a later step throws, this member is still destroyed and ends the session.
        session_.emplace();
        if (!session_->ok()) throw Error(session_->error());
        PaError error;
        {
            // The scope ends before the stream is started: close() on the failure path below takes
            // the same mutex and would deadlock if it were still held here.
            std::lock_guard lock(portaudio_mutex());
            error = Pa_OpenDefaultStream(&stream_, input_channels, output_channels,
                                         sample_format(format.sample_width), double(format.sample_rate),
                                         frames_per_buffer, nullptr, nullptr);
        }
        // Output errors name the step that failed; input errors carry PortAudio's text alone.
        const QString prefix = output_channels > 0 ? QStringLiteral("无法打开音频输出: ") : QString();
        if (error != paNoError) {
            stream_ = nullptr;
            throw Error(prefix + text(error));
        }
        error = Pa_StartStream(stream_);
        if (error != paNoError) {
            // A constructor that throws never reaches the destructor, so the opened stream has to
            // be closed by hand.
            close();
            throw Error((output_channels > 0 ? QStringLiteral("无法开始播放: ") : QString()) + text(error));
        }
    }
    // The body runs before the members are destroyed, so the stream is closed before session_
    // calls Pa_Terminate.
    ~PortAudioStream() override { close(); }

    long write_available() override { return available(Pa_GetStreamWriteAvailable(stream_)); }
    long read_available() override { return available(Pa_GetStreamReadAvailable(stream_)); }
    void write(const char* data, long frames) override {
        const PaError error = Pa_WriteStream(stream_, data, static_cast<unsigned long>(frames));
        if (error != paNoError && error != paOutputUnderflowed) throw Error(text(error));
    }
    void read(char* data, long frames) override {
        const PaError error = Pa_ReadStream(stream_, data, static_cast<unsigned long>(frames));
        if (error != paNoError && error != paInputOverflowed) throw Error(text(error));
    }
    double output_latency() const override {
        const PaStreamInfo* info = Pa_GetStreamInfo(stream_);
        return info ? info->outputLatency : 0.0;
    }

private:
    static QString text(PaError error) { return QString::fromUtf8(Pa_GetErrorText(error)); }
    // PortAudio returns a frame count or a negative error code in the same value: 256 is passed on
    // as 256 frames, while anything below zero is thrown as an Error.
    static long available(signed long frames) {
        if (frames < 0) throw Error(text(PaError(frames)));
        return long(frames);
    }
    void close() {
        if (stream_) {
            // What is still queued is silence (device_playback.cpp), or input nobody reads.
            Pa_AbortStream(stream_);
            // The abort above runs without the lock, so a slow one does not hold up other
            // sessions. The lock is gone again by the time session_ is destroyed and needs it.
            std::lock_guard lock(portaudio_mutex());
            Pa_CloseStream(stream_);
            // Makes a second close() do nothing.
            stream_ = nullptr;
        }
    }

    std::optional<PortAudioSession> session_;
    PaStream* stream_ = nullptr;
};

class PortAudioDevice final : public AudioDevice {
public:
    std::unique_ptr<AudioStream> open_output(const WavFormat& format) override {
        // Zero input channels make this an output stream, and PortAudio picks the buffer size
        // itself.
        return std::make_unique<PortAudioStream>(0, format.channels, format, paFramesPerBufferUnspecified);
    }
    std::unique_ptr<AudioStream> open_input(const WavFormat& format, long frames_per_block) override {
        return std::make_unique<PortAudioStream>(format.channels, 0, format,
                                                 static_cast<unsigned long>(frames_per_block));
    }
};

}  // namespace

std::shared_ptr<AudioDevice> portaudio_device() {
    // Initialised once even when several threads ask first; playback and capture then share this
    // device.
    static const std::shared_ptr<AudioDevice> device = std::make_shared<PortAudioDevice>();
    return device;
}

}  // namespace tessomir
