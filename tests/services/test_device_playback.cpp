// SPDX-License-Identifier: GPL-3.0-or-later
// Playback on a sound system that may stall or freeze: every sample is heard before the
// stream is closed, and no device call keeps the caller past its time-out or its job's end.
#include "services/device_playback.h"

#include "core/file_io.h"
#include "services/cancel_token.h"
#include "support/fake_audio_device.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace tessomir {
namespace {

using test::FakeSoundServer;
using test::ManualDeviceClock;

const WavFormat kMono16{1, 16000, 2};
constexpr long kSoundFrames = 15360;  // 960 ms at 16 kHz

// Samples no silence could be mistaken for.
QByteArray sound(long frames) {
    QByteArray pcm(qsizetype(frames) * 2, '\0');
    for (qsizetype i = 0; i < pcm.size(); ++i) pcm[i] = char(1 + i % 97);
    return pcm;
}

TEST(DevicePlayback, EverySampleIsHeardBeforeTheStreamCloses) {
    const struct {
        const char* name;
        long capacity, latency, frames_per_look;
        double reported_latency;
    } cases[] = {
        {"a short buffer", 1024, 640, 256, 0.04},
        {"a long buffer", 8192, 640, 1024, 0.04},
        {"a server latency longer than the buffer", 1024, 1600, 512, 0.1},
        {"a slow server", 4096, 640, 7, 0.04},
    };
    for (const auto& c : cases) {
        auto server = std::make_shared<FakeSoundServer>();
        server->capacity = c.capacity;
        server->latency = c.latency;
        server->frames_per_look = c.frames_per_look;
        server->stream_latency_seconds = c.reported_latency;
        const QByteArray pcm = sound(kSoundFrames);
        const PlayOutcome outcome = play_pcm(test::fake_audio_device(server), kMono16, pcm,
                                             DeviceWait(std::make_shared<ManualDeviceClock>(0, server), 30));
        EXPECT_EQ(outcome.kind, PlayOutcome::Played) << c.name;
        std::lock_guard lock(server->mutex);
        EXPECT_EQ(server->closed, 1) << c.name << ": closed before the playback returns";
        // Heard are the frames from `latency` on up to heard_at_close: the sound lies inside.
        const qsizetype at = server->written.indexOf(pcm);
        ASSERT_GE(at, 0) << c.name;
        EXPECT_GE(at / 2, c.latency) << c.name;
        EXPECT_GE(server->heard_at_close, at / 2 + kSoundFrames) << c.name;
        EXPECT_EQ(server->written.size() - server->written.count('\0'), pcm.size())
            << c.name << ": silence around it only";
    }
}

TEST(DevicePlayback, AFrozenServerEndsThePlaybackAtItsTimeOut) {
    const struct {
        const char* name;
        bool freeze_open, withhold, freeze_close;
        PlayOutcome::Kind outcome;
    } cases[] = {
        {"the stream never opens", true, false, false, PlayOutcome::TimedOut},
        {"the stream takes no samples", false, true, false, PlayOutcome::TimedOut},
        // Every sample was heard; only the closing hangs.
        {"the stream never closes", false, false, true, PlayOutcome::Played},
    };
    for (const auto& c : cases) {
        auto server = std::make_shared<FakeSoundServer>();
        server->freeze_open = c.freeze_open;
        server->withhold = c.withhold;
        server->freeze_close = c.freeze_close;
        auto clock = std::make_shared<ManualDeviceClock>(0.5, server);
        const PlayOutcome outcome =
            play_pcm(test::fake_audio_device(server), kMono16, sound(kSoundFrames), DeviceWait(clock, 30));
        EXPECT_EQ(outcome.kind, c.outcome) << c.name;
        EXPECT_LE(clock->now_seconds(), 30.0) << c.name << ": nothing waited past the time-out";
        // The call left behind ends once the server answers, and closes what it opened.
        server->thaw();
        server->wait_closed(1);
    }
}

TEST(DevicePlayback, TheProgramsEndStopsTheWaitOnAFrozenServer) {
    for (const bool freeze_open : {true, false}) {
        auto server = std::make_shared<FakeSoundServer>();
        server->freeze_open = freeze_open;
        server->withhold = !freeze_open;
        auto clock = std::make_shared<ManualDeviceClock>(0, server);  // the time-out never comes
        auto token = std::make_shared<CancelToken>();
        PlayOutcome outcome;
        std::thread job([&] {
            CancelScope scope(token);
            outcome = play_pcm(test::fake_audio_device(server), kMono16, sound(kSoundFrames), DeviceWait(clock, 30));
        });
        if (freeze_open) {
            server->wait_frozen();
        } else {
            while (clock->pauses() == 0) std::this_thread::yield();  // waiting for room
        }
        token->cancel();
        job.join();
        EXPECT_EQ(outcome.kind, PlayOutcome::Failed) << freeze_open;
        EXPECT_EQ(outcome.error, QStringLiteral("播放已取消")) << freeze_open;
        server->thaw();
        server->wait_closed(1);
    }
}

TEST(DevicePlayback, ADeviceThatFailsToOpenGivesItsReason) {
    auto server = std::make_shared<FakeSoundServer>();
    server->open_error = QStringLiteral("无法打开音频输出: Device unavailable");
    const PlayOutcome outcome = play_pcm(test::fake_audio_device(server), kMono16, sound(100),
                                         DeviceWait(std::make_shared<ManualDeviceClock>(0, server), 30));
    EXPECT_EQ(outcome.kind, PlayOutcome::Failed);
    EXPECT_EQ(outcome.error, server->open_error);
}

TEST(DevicePlayer, FileThatIsNotPlayableFailsWithoutTheDevice) {
    QTemporaryDir dir;
    const QString not_wav = dir.filePath(QStringLiteral("reply.wav"));
    write_file_atomic(not_wav, R"({"err_no":502})");
    auto server = std::make_shared<FakeSoundServer>();
    DevicePlayer player(test::fake_audio_device(server), std::make_shared<ManualDeviceClock>(0, server));
    for (const QString& path : {not_wav, dir.filePath(QStringLiteral("missing.wav"))}) {
        const PlayOutcome outcome = player.play(path, 30);
        EXPECT_EQ(outcome.kind, PlayOutcome::Failed) << path.toStdString();
        EXPECT_FALSE(outcome.error.isEmpty());
    }
    EXPECT_EQ(server->opened, 0);
}

TEST(DevicePlayer, PlaysAWavFileThroughTheDevice) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reply.wav"));
    const QByteArray pcm = sound(4000);
    write_file_atomic(path, make_wav(pcm, kMono16));
    auto server = std::make_shared<FakeSoundServer>();
    DevicePlayer player(test::fake_audio_device(server), std::make_shared<ManualDeviceClock>(0, server));
    EXPECT_EQ(player.play(path, 30).kind, PlayOutcome::Played);
    std::lock_guard lock(server->mutex);
    const qsizetype at = server->written.indexOf(pcm);
    EXPECT_GE(at / 2, server->latency);
    EXPECT_GE(server->heard_at_close, at / 2 + 4000);
}

}  // namespace
}  // namespace tessomir
