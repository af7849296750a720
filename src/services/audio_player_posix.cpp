// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/audio_player.h"

#include "services/device_playback.h"

namespace tessomir {

// Plays through a new DevicePlayer on the shared PortAudio device.
std::shared_ptr<AudioPlayer> make_audio_player() { return std::make_shared<DevicePlayer>(portaudio_device()); }

}  // namespace tessomir
