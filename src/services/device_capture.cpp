// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/device_capture.h"

#include "core/error.h"

namespace tessomir {
namespace {

// Opens a microphone stream and hands out blocks of a fixed number of frames, giving up when the
// device does not answer in time. A block can be read only after a successful open, which first
// closes a stream left from before. A missed deadline throws, whereas a stop or a cancelled job
// gives false or an empty block.
const WavFormat kFormat{AudioSource::kChannels, AudioSource::kSampleRate, AudioSource::kSampleWidth};

QString no_answer(double seconds) {
    return QStringLiteral("音频设备 %1 秒内没有响应").arg(seconds);
}

}  // namespace

bool DeviceSource::open(const Stop& stop) {
    close();
    const DeviceWait wait(clock_, timeout_, stop);
    // The thread gets its own reference instead of this, as it may outlive the source.
    auto device = device_;
    Bounded<std::unique_ptr<AudioStream>> opened = call_bounded<std::unique_ptr<AudioStream>>(
        [device] { return device->open_input(kFormat, kFramesPerBlock); }, wait);
    if (!opened.value) {
        if (opened.gave_up == DeviceWait::End::Deadline) throw Error(no_answer(timeout_));
        return false;
    }
    stream_ = std::move(*opened.value);
    return true;
}

QByteArray DeviceSource::read_block(const Stop& stop) {
    if (!stream_) throw Error(QStringLiteral("录音流未打开"));
    const DeviceWait wait(clock_, timeout_, stop);
    for (;;) {
        // Checked before the wait, so a block already there is returned even after a stop.
        if (stream_->read_available() >= kFramesPerBlock) {
            QByteArray block(kFramesPerBlock * kChannels * kSampleWidth, '\0');
            stream_->read(block.data(), kFramesPerBlock);
            return block;
        }
        switch (wait.ended()) {
        case DeviceWait::End::No: break;
        case DeviceWait::End::Deadline: throw Error(no_answer(timeout_));
        default: return {};
        }
        wait.pause();
    }
}

void DeviceSource::close() {
    if (!stream_) return;
    // Nothing waits for the microphone to close: the recording is recognised at once.
    close_bounded(std::move(stream_), DeviceWait(clock_, 0));
}

}  // namespace tessomir
