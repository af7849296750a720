// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/audio_capture.h"

#include "services/audio_player_portaudio.h"
#include "services/device_capture.h"

#include <portaudio.h>

namespace tessomir {

// Ties microphone capture to PortAudio: sources are built on the shared device, while the probe
// runs a brief session of its own.
std::unique_ptr<AudioSource> make_portaudio_source() { return std::make_unique<DeviceSource>(portaudio_device()); }

AudioCaptureStatus probe_audio_capture() {
    PortAudioSession session;
    if (!session.ok()) return AudioCaptureStatus::LibraryMissing;
    // Taken after the session's constructor has released this non-recursive mutex, and released
    // before its destructor locks it again.
    std::lock_guard lock(portaudio_mutex());
    return Pa_GetDefaultInputDevice() != paNoDevice ? AudioCaptureStatus::Available
                                                    : AudioCaptureStatus::NoInputDevice;
}

}  // namespace tessomir
