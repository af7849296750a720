#include "services/audio_player_portaudio.h"

#include "core/error.h"
#include "core/file_io.h"
#include "core/wav.h"
#include "services/audio_library_quiet.h"

#include <chrono>
#include <portaudio.h>

namespace tessomir {
namespace {

PaSampleFormat sample_format(int width) {
    switch (width) {
    case 1: return paUInt8;
    case 2: return paInt16;
    case 3: return paInt24;
    case 4: return paInt32;
    default: throw Error(QStringLiteral("不支持的采样位数: %1").arg(width * 8));
    }
}

class OutputStream final : public PcmSink {
public:
    explicit OutputStream(const WavFormat& format) {
        PaError error;
        {
            std::lock_guard lock(portaudio_mutex());
            error = Pa_OpenDefaultStream(&stream_, 0, format.channels, sample_format(format.sample_width),
                                         double(format.sample_rate), paFramesPerBufferUnspecified,
                                         nullptr, nullptr);
        }
        if (error != paNoError) throw Error(QStringLiteral("无法打开音频输出: %1").arg(pa_text(error)));
        error = Pa_StartStream(stream_);
        if (error != paNoError) {
            close();
            throw Error(QStringLiteral("无法开始播放: %1").arg(pa_text(error)));
        }
    }
    ~OutputStream() override { close(); }

    void write(const char* data, long frames) override {
        const PaError error = Pa_WriteStream(stream_, data, static_cast<unsigned long>(frames));
        // A late block only means a short gap in the sound.
        if (error != paNoError && error != paOutputUnderflowed) throw Error(pa_text(error));
    }
    void finish() override {
        if (stream_) Pa_StopStream(stream_);
    }
    void abort() override {
        if (stream_) Pa_AbortStream(stream_);
    }

private:
    void close() {
        if (!stream_) return;
        std::lock_guard lock(portaudio_mutex());
        Pa_CloseStream(stream_);
        stream_ = nullptr;
    }
    QString pa_text(PaError error) const { return QString::fromUtf8(Pa_GetErrorText(error)); }

    PaStream* stream_ = nullptr;
};

}  // namespace

std::mutex& portaudio_mutex() {
    static std::mutex mutex;
    return mutex;
}

PortAudioSession::PortAudioSession() {
    // Before the first device scan.
    quiet_audio_libraries();
    std::lock_guard lock(portaudio_mutex());
    const PaError error = Pa_Initialize();
    ok_ = error == paNoError;
    if (!ok_) error_ = QString::fromUtf8(Pa_GetErrorText(error));
}

PortAudioSession::~PortAudioSession() {
    if (!ok_) return;
    std::lock_guard lock(portaudio_mutex());
    Pa_Terminate();
}

PlayOutcome stream_pcm(PcmSink& sink, const QByteArray& pcm, int frame_bytes,
                       const std::function<bool()>& past_deadline, long frames_per_block) {
    const qsizetype block_bytes = qsizetype(frames_per_block) * frame_bytes;
    const qsizetype usable = pcm.size() - pcm.size() % frame_bytes;  // whole frames only
    try {
        for (qsizetype at = 0; at < usable; at += block_bytes) {
            if (past_deadline()) {
                sink.abort();
                return PlayOutcome::timed_out();
            }
            const qsizetype bytes = qMin(block_bytes, usable - at);
            sink.write(pcm.constData() + at, long(bytes / frame_bytes));
        }
        sink.finish();
    } catch (const std::exception& e) {
        sink.abort();
        return PlayOutcome::failed(QString::fromUtf8(e.what()));
    }
    return PlayOutcome::played();
}

PlayOutcome PortAudioPlayer::play(const QString& path, int timeout_seconds) {
    WavData wav;
    try {
        wav = parse_wav(read_file(path));
    } catch (const std::exception& e) {
        return PlayOutcome::failed(QString::fromUtf8(e.what()));
    }
    PortAudioSession session;
    if (!session.ok()) return PlayOutcome::failed(session.error());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    try {
        OutputStream stream(wav.format);
        return stream_pcm(stream, wav.pcm, wav.format.channels * wav.format.sample_width,
                          [&] { return std::chrono::steady_clock::now() >= deadline; });
    } catch (const std::exception& e) {
        return PlayOutcome::failed(QString::fromUtf8(e.what()));
    }
}

}  // namespace tessomir
