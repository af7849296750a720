// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Push-to-talk's microphone on an AudioDevice: the stream opens on a thread of its own, blocks
// are read only once they are there, and it closes on a thread of its own that nobody waits
// for, so the capture thread waits on a frozen sound server only until the release, the
// program's end or the time-out (device_calls.h).
#include "services/audio_capture.h"
#include "services/audio_device.h"
#include "services/device_calls.h"

#include <memory>

namespace tessomir {

class DeviceSource final : public AudioSource {
public:
    explicit DeviceSource(std::shared_ptr<AudioDevice> device,
                          std::shared_ptr<DeviceClock> clock = steady_device_clock(),
                          double timeout_seconds = kDeviceTimeoutSeconds)
        : device_(std::move(device)), clock_(std::move(clock)), timeout_(timeout_seconds) {}
    ~DeviceSource() override { close(); }

    bool open(const Stop& stop) override;
    QByteArray read_block(const Stop& stop) override;
    void close() override;

private:
    std::shared_ptr<AudioDevice> device_;
    std::shared_ptr<DeviceClock> clock_;
    double timeout_;
    std::unique_ptr<AudioStream> stream_;
};

}  // namespace tessomir
