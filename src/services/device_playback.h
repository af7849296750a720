// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Playback of one WAV file on an AudioDevice, every device call bounded by the time-out and
// the job's cancel signal (device_calls.h): the samples go out in a loop that writes only what
// the stream takes without waiting, with silence around the sound so that none of it is lost
// when the stream starts or stops.
#include "services/audio_device.h"
#include "services/audio_player.h"
#include "services/device_calls.h"

#include <QByteArray>
#include <memory>

namespace tessomir {

// Plays pcm in `format` to its end: TimedOut once `wait` reaches its deadline, Failed when the
// device fails or the job is cancelled. Returns when the last sample has been heard.
PlayOutcome play_pcm(const std::shared_ptr<AudioDevice>& device, const WavFormat& format,
                     const QByteArray& pcm, const DeviceWait& wait);

class DevicePlayer final : public AudioPlayer {
public:
    explicit DevicePlayer(std::shared_ptr<AudioDevice> device,
                          std::shared_ptr<DeviceClock> clock = steady_device_clock())
        : device_(std::move(device)), clock_(std::move(clock)) {}
    PlayOutcome play(const QString& path, int timeout_seconds) override;

private:
    std::shared_ptr<AudioDevice> device_;
    std::shared_ptr<DeviceClock> clock_;
};

}  // namespace tessomir
