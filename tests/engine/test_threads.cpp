// Work on real threads at once, as in the running program: chat replies, analyses and speech
// jobs through the production worker pool against the loopback fakes. Run under
// ThreadSanitizer with scripts/test --tsan.
#include "core/constants.h"
#include "engine/scheduler.h"
#include "engine/speech_job.h"
#include "services/deepseek_service.h"
#include "support/fake_baidu_server.h"
#include "support/fake_chat_server.h"

#include <QFile>
#include <atomic>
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

TEST(Threads, ChatAnalysisAndSpeechJobsRunTogetherOnTheWorkerPool) {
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
        auto pool = make_thread_pool(3);
        for (int i = 0; i < kEach; ++i) {
            pool->submit([chat, &replies] {
                if (!chat->chat({{QStringLiteral("user"), QStringLiteral("你好")}}).isEmpty()) ++replies;
            });
            pool->submit([chat, &analyses] {
                const Json result = chat->analyze_counselor_message(QStringLiteral("你最近睡得怎么样？"),
                                                                    {QStringLiteral("来访者: 我睡不着")},
                                                                    QStringLiteral("认知行为疗法"));
                if (result.is_object()) ++analyses;
            });
            pool->submit(make_speech_job(tts, QStringLiteral("好的。我们慢慢来。"), VoiceType::FEMALE));
        }
    }   // the pool waits for its jobs when it goes
    EXPECT_EQ(replies.load(), kEach);
    EXPECT_EQ(analyses.load(), kEach);
    EXPECT_EQ(player->plays.load(), kEach);   // one piece per reply
    EXPECT_EQ(speech_server.token_requests().size(), 1u) << "one token shared by every job";
}

}  // namespace
}  // namespace tessomir
