// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/speech_job.h"

#include "core/constants.h"
#include "support/fake_baidu_server.h"
#include "support/inline_worker_pool.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <set>

namespace tessomir {
namespace {

using test::FakeBaiduServer;
using test::LogCapture;

// In the client role the gender setting alone decides the voice, and anything but an exact match
// in the map falls back to female. The stored AI client voice is preset to male so that using it
// by mistake would show in the rows that expect female.
TEST(ChooseVoice, ClientRoleFollowsTheCounsellorVoiceSetting) {
    const struct {
        QString gender;
        int voice;
    } cases[] = {
        {QStringLiteral("女"), VoiceType::FEMALE},
        {QStringLiteral("男"), VoiceType::MALE},
        {QStringLiteral("女性"), VoiceType::FEMALE},  // not in the map: female
        {QString(), VoiceType::FEMALE},
    };
    for (const auto& c : cases) {
        std::optional<int> ai_client_voice = VoiceType::MALE;
        int picks = 0;
        // The comma operator counts the call and then yields a voice, so picks shows whether the
        // random choice was consulted at all.
        EXPECT_EQ(choose_voice(Role::CLIENT, c.gender, ai_client_voice, [&] { return ++picks, 1; }), c.voice)
            << c.gender.toStdString();
        EXPECT_EQ(ai_client_voice, VoiceType::MALE);  // the AI client's voice is not touched
        EXPECT_EQ(picks, 0);
    }
}

TEST(ChooseVoice, CounsellorRoleUsesTheClientVoice) {
    std::optional<int> ai_client_voice = VoiceType::MALE;
    int picks = 0;
    auto pick = [&] { return ++picks, VoiceType::FEMALE; };
    // The setting says female and the picker would return female, so a male result can only come
    // from the stored voice.
    EXPECT_EQ(choose_voice(Role::COUNSELOR, QStringLiteral("女"), ai_client_voice, pick), VoiceType::MALE);
    EXPECT_EQ(picks, 0);
}

// An empty optional means no voice has been chosen yet. The first call picks one and writes it
// back through the reference; the second finds it there, so the picker runs once.
TEST(ChooseVoice, RandomClientVoiceIsKeptForTheConversation) {
    std::optional<int> ai_client_voice;
    int picks = 0;
    auto pick = [&] { return ++picks, VoiceType::MALE; };
    EXPECT_EQ(choose_voice(Role::COUNSELOR, QStringLiteral("女"), ai_client_voice, pick), VoiceType::MALE);
    EXPECT_EQ(ai_client_voice, VoiceType::MALE);
    EXPECT_EQ(choose_voice(Role::COUNSELOR, QStringLiteral("女"), ai_client_voice, pick), VoiceType::MALE);
    EXPECT_EQ(picks, 1);
}

TEST(ChooseVoice, RandomPickIsOneOfTheTwoVoicesAndBothOccur) {
    std::set<int> seen;
    // If both voices are equally likely, 200 draws miss one of them with a probability of 2 to the
    // power of -199, so the test is not flaky in practice.
    for (int i = 0; i < 200; ++i) seen.insert(random_voice());
    EXPECT_EQ(seen, (std::set<int>{VoiceType::FEMALE, VoiceType::MALE}));
}

// Reports every playback as successful without making a sound and counts the calls, so the test
// can tell that audio got as far as the player.
class SilentPlayer : public AudioPlayer {
public:
    PlayOutcome play(const QString&, int) override {
        ++plays;
        return PlayOutcome::played();
    }
    std::atomic<int> plays{0};
};

TEST(SpeakText, WithoutAServiceDoesNothing) {
    LogCapture log;
    speak_text(nullptr, QStringLiteral("你好。"), VoiceType::FEMALE);
    EXPECT_TRUE(log.empty());
}

TEST(SpeakText, TheJobSpeaksWithTheVoiceItWasGivenAndLogsOnlyFailures) {
    FakeBaiduServer server;
    server.set_default_token(QStringLiteral("tok"));
    server.reply_audio();
    auto player = std::make_shared<SilentPlayer>();
    auto service = std::make_shared<BaiduTTSService>(QStringLiteral("job-api-key"), QStringLiteral("job-secret-key"), server.endpoints(),
                                                     make_curl_http_client(), player, [](double) {});
    test::InlineWorkerPool pool;
    pool.submit(make_speech_job(service, QStringLiteral("好的。"), VoiceType::MALE));
    // Capturing starts before run_all, so the lines checked below include what the job logs while
    // it runs.
    LogCapture log;
    pool.run_all();
    EXPECT_TRUE(log.problems().isEmpty()) << log.problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(player->plays.load(), 1);
    ASSERT_EQ(server.tts_requests().size(), 1u);
    const auto fields = FakeBaiduServer::form_fields(server.tts_requests()[0].body);
    // The form field "per" carries the voice to the service: the male voice given to the job must
    // arrive as 4195.
    EXPECT_NE(std::find(fields.begin(), fields.end(), std::make_pair(QByteArray("per"), QByteArray("4195"))),
              fields.end());

    // A text body instead of audio produces two warnings in a fixed order: first the body the
    // server sent, then which sentence failed. The log is cleared so that the whole list can be
    // compared.
    server.reply_tts(500, "oops", "text/plain");
    log.clear();
    speak_text(service, QStringLiteral("再见。"), VoiceType::FEMALE);
    EXPECT_EQ(log.lines(QtWarningMsg),
              (QStringList{QStringLiteral("TTS 返回非音频内容: oops"), QStringLiteral("语音播放失败: 第 1 句合成失败")}));
    // A text made up only of a bracketed remark leaves nothing to speak and is reported as empty.
    // The earlier warnings are still in the log, hence the search instead of an exact comparison.
    speak_text(service, QStringLiteral("（沉默）"), VoiceType::FEMALE);
    EXPECT_TRUE(log.contains(QStringLiteral("语音播放失败: 文本为空")));
}

}  // namespace
}  // namespace tessomir
