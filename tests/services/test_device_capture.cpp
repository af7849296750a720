// SPDX-License-Identifier: GPL-3.0-or-later
// Push-to-talk's microphone on a sound system that may stall or freeze: blocks are read only
// once they are there, and the release, the program's end or the time-out ends every wait.
#include "services/device_capture.h"

#include "core/error.h"
#include "services/cancel_token.h"
#include "support/fake_audio_device.h"

#include <gtest/gtest.h>
#include <thread>

namespace tessomir {
namespace {

using test::FakeSoundServer;
using test::ManualDeviceClock;

constexpr long kBlockBytes = AudioSource::kFramesPerBlock * AudioSource::kSampleWidth;

// The release, as it comes while the capture waits on a frozen call or for input.
AudioSource::Stop released_once_waiting(const std::shared_ptr<FakeSoundServer>& server,
                                        const std::shared_ptr<ManualDeviceClock>& clock) {
    return [server, clock] {
        std::lock_guard lock(server->mutex);
        return server->frozen_now > 0 || (server->withhold && clock->pauses() > 0);
    };
}

TEST(DeviceSource, ReadsWholeBlocksOnceTheyAreThere) {
    auto server = std::make_shared<FakeSoundServer>();
    server->frames_per_look = 300;  // a block is ready at the fourth look
    DeviceSource source(test::fake_audio_device(server), std::make_shared<ManualDeviceClock>(0, server));
    ASSERT_TRUE(source.open([] { return false; }));
    for (int i = 0; i < 3; ++i) {
        const QByteArray block = source.read_block([] { return false; });
        EXPECT_EQ(block.size(), kBlockBytes);
    }
    source.close();
    server->wait_closed(1);
    std::lock_guard lock(server->mutex);
    EXPECT_EQ(server->opened, 1);
}

TEST(DeviceSource, TheReleaseEndsTheWaitOnAFrozenServer) {
    // An open that never returns: the capture gives up without a microphone, silently.
    {
        auto server = std::make_shared<FakeSoundServer>();
        server->freeze_open = true;
        auto clock = std::make_shared<ManualDeviceClock>(0, server);
        DeviceSource source(test::fake_audio_device(server), clock);
        EXPECT_FALSE(source.open(released_once_waiting(server, clock)));
        server->thaw();
        server->wait_closed(1);  // the stream opened late is closed where it was opened
    }
    // No input comes: the wait for the block ends with none.
    {
        auto server = std::make_shared<FakeSoundServer>();
        auto clock = std::make_shared<ManualDeviceClock>(0, server);
        DeviceSource source(test::fake_audio_device(server), clock);
        ASSERT_TRUE(source.open([] { return false; }));
        {
            std::lock_guard lock(server->mutex);
            server->withhold = true;
        }
        EXPECT_EQ(source.read_block(released_once_waiting(server, clock)), QByteArray());
    }
}

TEST(DeviceSource, ASilentServerFailsTheCaptureAtItsTimeOut) {
    const QString why = QStringLiteral("音频设备 10 秒内没有响应");
    {
        auto server = std::make_shared<FakeSoundServer>();
        server->freeze_open = true;
        auto clock = std::make_shared<ManualDeviceClock>(0.5, server);
        DeviceSource source(test::fake_audio_device(server), clock, 10);
        try {
            source.open([] { return false; });
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), why);
        }
        EXPECT_LE(clock->now_seconds(), 10.0);
        server->thaw();
        server->wait_closed(1);
    }
    {
        auto server = std::make_shared<FakeSoundServer>();
        auto clock = std::make_shared<ManualDeviceClock>(0.5, server);
        DeviceSource source(test::fake_audio_device(server), clock, 10);
        ASSERT_TRUE(source.open([] { return false; }));
        {
            std::lock_guard lock(server->mutex);
            server->withhold = true;
        }
        try {
            source.read_block([] { return false; });
            ADD_FAILURE() << "read";
        } catch (const Error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), why);
        }
    }
}

TEST(DeviceSource, AFrozenCloseKeepsNobodyWaiting) {
    auto server = std::make_shared<FakeSoundServer>();
    auto clock = std::make_shared<ManualDeviceClock>(0, server);  // the time-out never comes
    DeviceSource source(test::fake_audio_device(server), clock);
    ASSERT_TRUE(source.open([] { return false; }));
    {
        std::lock_guard lock(server->mutex);
        server->freeze_close = true;
    }
    source.close();  // returns while the close hangs
    server->wait_frozen();
    server->thaw();
    server->wait_closed(1);
}

}  // namespace
}  // namespace tessomir
