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
#include "support/fake_view.h"
#include "support/manual_scheduler.h"
#include "support/temp_home.h"

#include "core/paths.h"

#include <chrono>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>

namespace tessomir::test {
namespace {

using Clock = std::chrono::steady_clock;

TEST(ExitCancelsJobs, ARequestInFlightOrARetryPauseEndsWhenTheEngineGoes) {
    struct Case {
        const char* name;
        bool fail_first;   // the first attempt fails, so the job sits in its retry pause
    };
    for (const Case c : {Case{"waiting on a reply due in 6 s", false}, Case{"in a retry pause", true}}) {
        TempHome home;
        FakeChatServer server;
        write_chat_settings(home, server);
        if (c.fail_first) server.reply_status(500, "down");
        server.reply_content(QStringLiteral("迟到的回复"), 6000);
        FakeView view;
        ManualScheduler scheduler;
        std::unique_ptr<WorkerPool> pool = make_thread_pool(3);
        AppContext context = test_context(home);
        context.sleeper = real_sleep;   // real pauses: the chat pause and the retry delay
        auto app = std::make_unique<CounselingApp>(view, scheduler, *pool, std::move(context));
        view.input = QStringLiteral("你好");
        app->send_message();

        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (server.chat_requests().empty() && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(server.chat_requests().size(), 1u) << c.name;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));   // in the transfer, or in the pause

        const auto start = Clock::now();
        app.reset();
        pool.reset();   // waits for its threads
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        std::cout << "[ figures ] " << c.name << ": engine and pool gone after " << took << " ms" << std::endl;
        EXPECT_LT(took, 2000) << c.name;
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
