// SPDX-License-Identifier: GPL-3.0-or-later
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
        // A stream is heard only from its latency after its start (a sound server mixes a
        // new stream in from then on), and stopping it drops what it still holds and what is
        // within its latency of the speaker. So the sound is led in by silence of the latency
        // and followed by silence of both: only silence is lost. What the stream holds is what
        // it takes before the first write.
        const long capacity = std::max(0L, stream->write_available());
        const long latency = long(std::ceil(std::max(0.0, stream->output_latency()) * format.sample_rate));
        const long sound = long(pcm.size() / frame_bytes);  // whole frames only
        const long sound_end = latency + sound;
        const long total = sound_end + capacity + latency;
        const QByteArray silence(qsizetype(std::clamp(std::max(latency, capacity + latency), 1L, 4096L)) * frame_bytes,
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
            if (at >= latency && at < sound_end) {
                const long frames = std::min(room, sound_end - at);
                stream->write(pcm.constData() + qsizetype(at - latency) * frame_bytes, frames);
                at += frames;
            } else {
                const long until = at < latency ? latency : total;
                const long frames = std::min({room, until - at, long(silence.size() / frame_bytes)});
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
