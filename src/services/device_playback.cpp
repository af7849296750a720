#include "services/device_playback.h"

#include "core/error.h"
#include "core/file_io.h"

#include <algorithm>
#include <cmath>

namespace tessomir {
namespace {

const QString kCancelled = QStringLiteral("播放已取消");

PlayOutcome gave_up(DeviceWait::End end) {
    return end == DeviceWait::End::Deadline ? PlayOutcome::timed_out() : PlayOutcome::failed(kCancelled);
}

}  // namespace

PlayOutcome play_pcm(const std::shared_ptr<AudioDevice>& device, const WavFormat& format,
                     const QByteArray& pcm, const DeviceWait& wait) {
    const int frame_bytes = format.channels * format.sample_width;
    if (frame_bytes <= 0) return PlayOutcome::failed(QStringLiteral("无效的音频格式"));
    std::unique_ptr<AudioStream> stream;
    try {
        Bounded<std::unique_ptr<AudioStream>> opened =
            call_bounded<std::unique_ptr<AudioStream>>([device, format] { return device->open_output(format); }, wait);
        if (!opened.value) return gave_up(opened.gave_up);
        stream = std::move(*opened.value);
    } catch (const std::exception& e) {
        return PlayOutcome::failed(QString::fromUtf8(e.what()));
    }

    try {
        // Stopping a stream drops what it still holds, and what is within its latency of the
        // speaker is lost as well: the sound is followed by silence for both, so that only
        // silence is cut when it stops. What it holds is what it takes before the first write.
        const long capacity = std::max(0L, stream->write_available());
        const long latency = long(std::ceil(std::max(0.0, stream->output_latency()) * format.sample_rate));
        const long sound = long(pcm.size() / frame_bytes);  // whole frames only
        const long total = sound + capacity + latency;
        const QByteArray silence(qsizetype(std::max(1L, std::min(total, 4096L))) * frame_bytes,
                                 format.sample_width == 1 ? char(0x80) : char(0));
        for (long at = 0; at < total;) {
            if (const DeviceWait::End end = wait.ended(); end != DeviceWait::End::No) {
                close_bounded(std::move(stream), wait);
                return gave_up(end);
            }
            const long room = stream->write_available();
            if (room <= 0) {
                wait.pause();
                continue;
            }
            if (at < sound) {
                const long frames = std::min(room, sound - at);
                stream->write(pcm.constData() + qsizetype(at) * frame_bytes, frames);
                at += frames;
            } else {
                const long frames = std::min({room, total - at, long(silence.size() / frame_bytes)});
                stream->write(silence.constData(), frames);
                at += frames;
            }
        }
    } catch (const std::exception& e) {
        close_bounded(std::move(stream), wait);
        return PlayOutcome::failed(QString::fromUtf8(e.what()));
    }
    close_bounded(std::move(stream), wait);
    return PlayOutcome::played();
}

PlayOutcome DevicePlayer::play(const QString& path, int timeout_seconds) {
    WavData wav;
    try {
        wav = parse_wav(read_file(path));
    } catch (const std::exception& e) {
        return PlayOutcome::failed(QString::fromUtf8(e.what()));
    }
    return play_pcm(device_, wav.format, wav.pcm, DeviceWait(clock_, timeout_seconds));
}

}  // namespace tessomir
