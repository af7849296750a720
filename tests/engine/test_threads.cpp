// SPDX-License-Identifier: GPL-3.0-or-later
// Work on real threads at once, as in the running program: chat replies, analyses and speech
// jobs against the loopback fakes, sharing one HTTP client, one chat client and one speech
// service (with its token cache). Run under ThreadSanitizer with scripts/test --tsan; plain
// std::threads, because Qt's own pool hands work over through futexes ThreadSanitizer cannot
// see unless Qt itself is built with it.
#include "core/constants.h"
#include "engine/speech_job.h"
#include "services/deepseek_service.h"
#include "support/fake_baidu_server.h"
#include "support/fake_chat_server.h"
#include "support/platform_traits.h"

#include <QFile>
#include <atomic>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

namespace tessomir {
namespace {

class CountingPlayer : public AudioPlayer {
public:
    PlayOutcome play(const QString& path, int) override {
        QFile::remove(path);
        ++plays;
        return PlayOutcome::played();
    }
    std::atomic<int> plays{0};
};

TEST(Threads, ChatAnalysisAndSpeechJobsRunTogether) {
    if (!test::plain_threads_end_cleanly()) GTEST_SKIP() << test::kPlainThreadsCrash;
    test::FakeChatServer chat_server;
    chat_server.set_default_content(QStringLiteral("{\"技术\": \"开放式提问\", \"评分\": 8}"));
    test::FakeBaiduServer speech_server;
    speech_server.set_default_token(QStringLiteral("tok"));
    speech_server.set_default_audio();

    const auto http = make_curl_http_client();
    const auto chat = std::make_shared<DeepSeekService>(QStringLiteral("sk-threads"), http,
                                                        ChatEndpoint{chat_server.base_url(), QStringLiteral("deepseek-chat")},
                                                        [](double) {});
    auto player = std::make_shared<CountingPlayer>();
    const auto tts = std::make_shared<BaiduTTSService>(QStringLiteral("api"), QStringLiteral("secret"), speech_server.endpoints(),
                                                       http, player, [](double) {});

    std::atomic<int> replies{0};
    std::atomic<int> analyses{0};
    constexpr int kEach = 6;
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < kEach; ++i) {
            threads.emplace_back([chat, &replies] {
                if (!chat->chat({{QStringLiteral("user"), QStringLiteral("你好")}}).isEmpty()) ++replies;
            });
            threads.emplace_back([chat, &analyses] {
                const Json result = chat->analyze_counselor_message(QStringLiteral("你最近睡得怎么样？"),
                                                                    {QStringLiteral("来访者: 我睡不着")},
                                                                    QStringLiteral("认知行为疗法"));
                if (result.is_object()) ++analyses;
            });
            threads.emplace_back(make_speech_job(tts, QStringLiteral("好的。我们慢慢来。"), VoiceType::FEMALE));
        }
        for (auto& thread : threads) thread.join();
    }
    EXPECT_EQ(replies.load(), kEach);
    EXPECT_EQ(analyses.load(), kEach);
    EXPECT_EQ(player->plays.load(), kEach);   // one piece per reply
    EXPECT_EQ(speech_server.token_requests().size(), 1u) << "one token shared by every job";
}

}  // namespace
}  // namespace tessomir
