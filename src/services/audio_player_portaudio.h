// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PortAudio session that playback and capture share.
#include <QString>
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

}  // namespace tessomir
