#pragma once
// Playback of our own on PortAudio (every platform without PowerShell), and the PortAudio
// session that playback and capture share.
#include "services/audio_capture.h"
#include "services/audio_player.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <mutex>

namespace tessomir {

// Pa_Initialize/Pa_Terminate are reference-counted but not thread-safe; every session and
// every stream open/close goes through this lock.
std::mutex& portaudio_mutex();

// Pa_Initialize on construction, Pa_Terminate on destruction. A session that does not start is
// not ok(), with PortAudio's reason as its error().
class PortAudioSession {
public:
    PortAudioSession();
    ~PortAudioSession();
    PortAudioSession(const PortAudioSession&) = delete;
    PortAudioSession& operator=(const PortAudioSession&) = delete;

    bool ok() const { return ok_; }
    const QString& error() const { return error_; }

private:
    bool ok_ = false;
    QString error_;
};

// Where the samples go: an output stream, or a test fake.
class PcmSink {
public:
    virtual ~PcmSink() = default;
    // Blocks until the frames are queued; throws Error on failure.
    virtual void write(const char* data, long frames) = 0;
    // Lets queued samples play out, then stops.
    virtual void finish() = 0;
    // Stops at once, dropping queued samples.
    virtual void abort() = 0;
};

// Feeds pcm to the sink in blocks, checking past_deadline before each block: the playback is
// ended (abort) once it returns true. frame_bytes = channels * sample width.
PlayOutcome stream_pcm(PcmSink& sink, const QByteArray& pcm, int frame_bytes,
                       const std::function<bool()>& past_deadline, long frames_per_block = 1024);

class PortAudioPlayer final : public AudioPlayer {
public:
    PlayOutcome play(const QString& path, int timeout_seconds) override;
};

}  // namespace tessomir
