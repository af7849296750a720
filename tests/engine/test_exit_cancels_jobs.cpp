// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's end cancels its jobs: a request waiting on the server or a retry pause ends
// at once, so the worker pool (and with it the program) is free to finish.
#include "engine/cancellable_pool.h"
#include "engine/counseling_app.h"
#include "engine/speech_job.h"
#include "services/device_playback.h"
#include "support/fake_audio_device.h"
#include "support/fake_baidu_server.h"
#include "support/test_context.h"
#include "support/fake_chat_server.h"
#include "support/eventually.h"
#include "support/fake_view.h"
#include "support/manual_scheduler.h"
#include "support/temp_home.h"

#include "core/paths.h"

#include <atomic>
#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

TEST(ExitCancelsJobs, ARequestInFlightOrARetryPauseEndsWhenTheEngineGoes) {
    struct Case {
        const char* name;
        bool fail_first;   // the first attempt fails, so the job sits in its retry pause
    };
    for (const Case c : {Case{"waiting on a reply due in an hour", false}, Case{"in a retry pause", true}}) {
        TempHome home;
        FakeChatServer server;
        write_chat_settings(home, server);
        if (c.fail_first) server.reply_status(500, "down");
        server.reply_content(QStringLiteral("迟到的回复"), kHeldReplyMs);
        FakeView view;
        ManualScheduler scheduler;
        std::unique_ptr<WorkerPool> pool = make_thread_pool(3);
        AppContext context = test_context(home);
        // Real, cancellable pauses: the chat pause before each attempt (under a second) as it
        // is, the retry delays (a second and more) an hour long.
        std::atomic<bool> in_retry_pause{false};
        context.sleeper = [&in_retry_pause](double seconds) {
            if (seconds < 1.0) return real_sleep(seconds);
            in_retry_pause = true;
            real_sleep(kHeldReplyMs / 1000.0);
        };
        auto app = std::make_unique<CounselingApp>(view, scheduler, *pool, std::move(context));
        view.input = QStringLiteral("你好");
        app->send_message();

        // The job is in the transfer (the server holds the reply) or in the pause.
        ASSERT_TRUE(eventually([&] { return c.fail_first ? in_retry_pause.load() : !server.chat_requests().empty(); }))
            << c.name;
        ASSERT_EQ(server.chat_requests().size(), 1u) << c.name;

        // Neither the transfer nor the pause could end on its own within the test: the pool's
        // threads are free only because the end cancelled the job.
        app.reset();
        pool.reset();   // waits for its threads
        EXPECT_EQ(server.chat_requests().size(), 1u) << c.name;   // no retry after the end
    }
}

// A reply being spoken when the sound server stops answering: the pool's threads are free at
// the end all the same, whether the player waits for the stream to open or for room in it.
TEST(ExitCancelsJobs, ASpeechJobOnAFrozenSoundServerEndsWhenTheEngineGoes) {
    for (const bool freeze_open : {true, false}) {
        SCOPED_TRACE(freeze_open ? "opening" : "writing");
        FakeBaiduServer baidu;
        baidu.set_default_token(QStringLiteral("tok"));
        baidu.reply_audio();
        auto sound = std::make_shared<FakeSoundServer>();
        sound->freeze_open = freeze_open;
        sound->withhold = !freeze_open;
        auto clock = std::make_shared<ManualDeviceClock>(0, sound);  // the time-out never comes
        auto player = std::make_shared<DevicePlayer>(fake_audio_device(sound), clock);
        auto service = std::make_shared<BaiduTTSService>(QStringLiteral("api-key"), QStringLiteral("secret-key"),
                                                         baidu.endpoints(), make_curl_http_client(), player,
                                                         [](double) {});
        std::unique_ptr<WorkerPool> pool = make_thread_pool(3);
        CancellablePool jobs(*pool);
        jobs.submit(make_speech_job(service, QStringLiteral("好的。"), VoiceType::FEMALE));
        if (freeze_open) {
            sound->wait_frozen();
        } else {
            while (clock->pauses() == 0) std::this_thread::yield();  // waiting for room to write
        }
        jobs.cancel_all();
        pool.reset();  // waits for its threads
        sound->thaw();
        sound->wait_closed(1);
    }
}

}  // namespace
}  // namespace tessomir::test
