// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/audio_player_portaudio.h"

#include "services/audio_library_quiet.h"

#include <portaudio.h>

namespace tessomir {

// Guards PortAudio's start and end with one process-wide mutex, and ties both to the lifetime of a
// session object.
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
    // Pa_Terminate may only balance a Pa_Initialize that succeeded.
    if (!ok_) return;
    std::lock_guard lock(portaudio_mutex());
    Pa_Terminate();
}

}  // namespace tessomir
