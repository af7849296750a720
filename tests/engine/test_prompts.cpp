// SPDX-License-Identifier: GPL-3.0-or-later
// The system prompt and welcome line of a fresh conversation, byte for byte.
#include "core/json.h"
#include "engine/prompts.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

// Checks the exact text that build_system_prompt and build_welcome_message return, mostly by
// comparing whole strings. The constants hold fixed fragments, and the expected prompts are joined
// from them in the order head, history review, memory instruction, state block, tail, so one
// changed full stop or newline fails the cases that use it. The small helpers build rounds and a
// profile for the tables. Rounds reach the builder by two ways that must not mix: the separate
// store when the user plays the client, and the profile's own sessions when the user plays the
// counsellor.
const QString kCounsellorHead = QStringLiteral(
    "你是一位经验丰富的心理咨询师，专长于人本主义。\n请以专业、共情、非评判的态度与来访者对话。\n"
    "运用人本主义的核心技术引导来访者。\n回答应简洁、聚焦，每次30-80字，以开放式提问和共情性回应为主，"
    "避免长篇大论，把更多表达空间留给来访者。");
// Starts with a newline because it is appended straight after the history review. It goes with the
// review: where no recent round has a summary, the expected prompt is the head alone.
const QString kCounsellorMemory = QStringLiteral(
    "\n【记忆要求】你记得与这位来访者之前咨询中谈到的内容、TA 的困扰与变化。在对话中可以自然承接之前的话题、"
    "留意 TA 的进展，像一段真实的连续咨询关系一样；不要表现得像第一次见面。");
// The counterpart for a profile's rounds. It stands between the history review and the state
// block, and is absent when the review is empty.
const QString kClientMemory = QStringLiteral(
    "\n【记忆要求】你完整记得以上历次咨询中谈到的内容和自己当时的感受。当咨询师提及之前的话题、约定或你的变化时，"
    "你要能自然承接、回忆并呼应，就像真实来访者记得自己的咨询经历一样；不要表现得像第一次见面。");
// Ends every expected prompt built from a profile, whether or not a state block precedes it.
const QString kClientTail = QStringLiteral(
    "\n请以真实、自然的方式充分表达你的感受、想法和身体反应，详细描述你的体验，每次回复100-300字，"
    "让咨询师能深入理解你的内心世界。");

// The number given here is what the prompt prints, whatever the round's position in the list. The
// single message is filler: no expected text contains it.
Session round_of(int n, const QString& summary, Json state = Json::object(),
                 const QString& ts = QStringLiteral("2026-02-03T14:25:36.123456")) {
    return Session(n, ts, {SessionMessage(QStringLiteral("咨询师"), QStringLiteral("你好"))}, summary, state);
}

// Takes the rounds by value so that they can be moved into the shared pointers; the const case
// tables pass copies and stay intact.
std::vector<std::shared_ptr<Session>> store_of(std::vector<Session> rounds) {
    std::vector<std::shared_ptr<Session>> out;
    for (auto& r : rounds) out.push_back(std::make_shared<Session>(std::move(r)));
    return out;
}

// Returns a fresh profile on each call, so a test can change its own copy. Belief 9 and defence 6
// differ from the assessed values used below, which shows where a printed number came from.
ClientProfile lin() {
    ClientProfile p;
    p.name = QStringLiteral("林晓");
    p.age = 28;
    p.gender = QStringLiteral("女性");
    p.personality_traits = QStringLiteral("敏感、认真");
    p.emotion_state = QStringLiteral("焦虑");
    p.belief_intensity = 9;
    p.defense_level = 6;
    return p;
}

// Must agree with the fields set in lin(). Scores, when there are some, follow the last full stop
// after one space.
const QString kLinHead = QStringLiteral(
    "你是一位正在寻求心理咨询的来访者。\n基本信息：林晓，28岁，女性。\n性格特质：敏感、认真。\n当前情绪状态：焦虑。");

TEST(SystemPrompt, ClientRoleReviewsTheLastTwoClientModeRounds) {
    struct Case {
        const char* name;
        std::vector<Session> rounds;
        QString expected;
    };
    // The last two rounds are picked first and empty summaries dropped afterwards: with rounds 1
    // to 3 where only round 1 has a summary, nothing is reviewed. Full stops at the end of a
    // summary are removed before one is added, so three of them come out as one.
    const std::vector<Case> cases = {
        {"no rounds", {}, kCounsellorHead},
        {"older first, trailing full stops removed",
         {round_of(1, QStringLiteral("很早的")), round_of(2, QStringLiteral("谈到家庭。")),
          round_of(3, QStringLiteral("谈到工作。。。"))},
         kCounsellorHead + QStringLiteral("\n历史咨询回顾：第2轮：谈到家庭。第3轮：谈到工作。") + kCounsellorMemory},
        {"empty summary skipped",
         {round_of(4, QStringLiteral("失眠")), round_of(5, QString())},
         kCounsellorHead + QStringLiteral("\n历史咨询回顾：第4轮：失眠。") + kCounsellorMemory},
        {"neither of the last two has a summary",
         {round_of(1, QStringLiteral("有摘要")), round_of(2, QString()), round_of(3, QString())},
         kCounsellorHead},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(build_system_prompt(QStringLiteral("来访者"), QStringLiteral("人本主义"), nullptr, store_of(c.rounds)),
                  c.expected)
            << c.name;
    }
}

TEST(SystemPrompt, CounsellorRoleWithProfile) {
    ClientProfile scored = lin();
    // The keys go in as PHQ-9, GAD-7, PCL-5, which is not alphabetical, so the expected text would
    // expose a sorted object. Whole scores print without a decimal point, 20.5 with one.
    scored.scale_scores = Json::object();
    scored.scale_scores["PHQ-9"] = 12;
    scored.scale_scores["GAD-7"] = 9;
    scored.scale_scores["PCL-5"] = 20.5;

    ClientProfile assessed = lin();
    // The last round's state wins key by key: belief 5 replaces the profile's 9, while defence
    // falls back to 6.
    Json state = {{"belief_intensity", 5}, {"insight_gained", true}};   // defense_level missing
    assessed.sessions = {round_of(1, QStringLiteral("初次")), round_of(2, QStringLiteral("进展。"), state)};

    // One round with an empty state is not the same as no rounds: the profile's own values are not
    // used in its place, and the block disappears.
    ClientProfile unassessed = lin();
    unassessed.sessions = {round_of(1, QString(), Json::object())};

    ClientProfile no_insight = lin();
    no_insight.sessions = {round_of(1, QStringLiteral("a"), Json{{"belief_intensity", 4}, {"defense_level", 3},
                                                                 {"insight_gained", false}})};

    struct Case {
        const char* name;
        ClientProfile profile;
        QString expected;
    };
    // The heading tells the source of the numbers: the short one for the profile's own values, the
    // longer one for an assessment at the end of the last round.
    const std::vector<Case> cases = {
        {"scores in stored order, no rounds: the profile's own state", scored,
         kLinHead + QStringLiteral(" 量表得分：PHQ-9=12, GAD-7=9, PCL-5=20.5") +
             QStringLiteral("\n【当前心理状态】\n- 核心信念强度：9/10\n- 防御水平：6/10") + kClientTail},
        {"assessed state, missing key from the profile, insight", assessed,
         kLinHead + QStringLiteral("\n历史咨询回顾：第1轮：初次。第2轮：进展。") + kClientMemory +
             QStringLiteral("\n【当前心理状态（基于上一轮结束时的评估）】\n- 核心信念强度：5/10\n- 防御水平：6/10"
                            "\n- 上次咨询有重要领悟") +
             kClientTail},
        {"empty last state: no state block at all", unassessed, kLinHead + kClientTail},
        {"no insight line when insight is false", no_insight,
         kLinHead + QStringLiteral("\n历史咨询回顾：第1轮：a。") + kClientMemory +
             QStringLiteral("\n【当前心理状态（基于上一轮结束时的评估）】\n- 核心信念强度：4/10\n- 防御水平：3/10") +
             kClientTail},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(build_system_prompt(QStringLiteral("咨询师"), QStringLiteral("认知行为"), &c.profile, {}), c.expected)
            << c.name;
    }
}

// The stored round has a summary, so it would show up in the text if the store were read for this
// role.
TEST(SystemPrompt, CounsellorRoleWithoutProfileIsTheFixedClient) {
    // Client-mode rounds never leak into the counsellor role.
    EXPECT_EQ(build_system_prompt(QStringLiteral("咨询师"), QStringLiteral("后现代"), nullptr,
                                  store_of({round_of(1, QStringLiteral("x"))})),
              QStringLiteral("你是一位正在寻求心理咨询的来访者，30岁，因工作压力和人际关系困扰前来求助。"
                             "请充分表达你的感受和想法，每次100-300字。"));
}

TEST(SystemPrompt, CounsellorRoleWithADrawnClientPlaysThatClient) {
    const struct { RandomBackground background; const char* expected; } cases[] = {
        {{QStringLiteral("女性"), 22, QStringLiteral("学业压力大，临近毕业，对就业和前途感到焦虑")},
         "你是一位正在寻求心理咨询的女性来访者，22岁，因「学业压力大，临近毕业，对就业和前途感到焦虑」前来求助。"
         "请充分表达你的感受和想法，每次100-300字。"},
        {{QStringLiteral("男性"), 50, QStringLiteral("家庭责任重，在照顾老人和孩子之间感到身心俱疲")},
         "你是一位正在寻求心理咨询的男性来访者，50岁，因「家庭责任重，在照顾老人和孩子之间感到身心俱疲」前来求助。"
         "请充分表达你的感受和想法，每次100-300字。"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(build_system_prompt(QStringLiteral("咨询师"), QStringLiteral("认知行为"), nullptr, {}, c.background),
                  QString::fromUtf8(c.expected));
        // A profile, or the client role, never reads the background.
        EXPECT_EQ(build_system_prompt(QStringLiteral("来访者"), QStringLiteral("认知行为"), nullptr, {}, c.background),
                  build_system_prompt(QStringLiteral("来访者"), QStringLiteral("认知行为"), nullptr, {}));
        // With a profile given, the result must be the same with and without a background, so the
        // profile takes precedence.
        const ClientProfile profile = lin();
        EXPECT_EQ(build_system_prompt(QStringLiteral("咨询师"), QStringLiteral("认知行为"), &profile, {}, c.background),
                  build_system_prompt(QStringLiteral("咨询师"), QStringLiteral("认知行为"), &profile, {}));
    }
}

TEST(WelcomeMessage, EachCase) {
    ClientProfile plain = lin();
    ClientProfile full = lin();
    full.scale_scores = Json{{"SDS", 61}, {"SAS", 55}};
    // The second round is numbered 7 to show that the message prints the round's own number, not
    // the count of 2, and takes the last round rather than the first.
    full.sessions = {round_of(1, QStringLiteral("a")), round_of(7, QStringLiteral("b"), Json::object(),
                                                                QStringLiteral("2026-02-03T14:25"))};
    const RandomBackground bg{QStringLiteral("男性"), 41, QStringLiteral("焦虑情绪严重，经常失眠，担心身体健康和未来")};

    // The therapy approach appears in the welcome only when the user plays the client; the
    // counsellor cases pass one too, but their expected text leaves it out.
    EXPECT_EQ(build_welcome_message(QStringLiteral("来访者"), QStringLiteral("精神分析"), nullptr, std::nullopt),
              QStringLiteral("对话已重置。\n您将扮演来访者，AI咨询师采用 精神分析。\n请描述您的问题或困扰。"));
    EXPECT_EQ(build_welcome_message(QStringLiteral("咨询师"), QStringLiteral("认知行为"), &plain, std::nullopt),
              QStringLiteral("对话已重置。\n您将扮演咨询师，与来访者「林晓」（28岁，女性）进行模拟咨询。\n"
                             "性格特质：敏感、认真。情绪状态：焦虑\n请以专业方式开启对话。"));
    EXPECT_EQ(build_welcome_message(QStringLiteral("咨询师"), QStringLiteral("认知行为"), &full, std::nullopt),
              QStringLiteral("对话已重置。\n您将扮演咨询师，与来访者「林晓」（28岁，女性）进行模拟咨询。\n"
                             "性格特质：敏感、认真。情绪状态：焦虑，量表得分：SDS=61, SAS=55\n"
                             "上次咨询记录：第 7 轮，于 2026-02-03T14:25 结束。\n请以专业方式开启对话。"));
    EXPECT_EQ(build_welcome_message(QStringLiteral("咨询师"), QStringLiteral("认知行为"), nullptr, bg),
              QStringLiteral("对话已重置。\n您将扮演咨询师，AI扮演一位男性来访者（41岁），"
                             "因「焦虑情绪严重，经常失眠，担心身体健康和未来」前来咨询。\n请以专业方式开启对话。"));
}

// With chained QString::arg calls, a "%1" or "%2" inside an inserted value can be replaced by a
// later call. The name and traits carry such markers, so filling the template step by step would
// garble this prompt.
TEST(Prompts, PlaceholderLikeTextInFieldsIsInsertedLiterally) {
    ClientProfile p = lin();
    p.name = QStringLiteral("%1号");
    p.personality_traits = QStringLiteral("100%2认真");
    const QString prompt = build_system_prompt(QStringLiteral("咨询师"), QStringLiteral("认知行为"), &p, {});
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("你是一位正在寻求心理咨询的来访者。\n基本信息：%1号，28岁，女性。\n性格特质：100%2认真。")))
        << prompt.toStdString();
}

}  // namespace
}  // namespace tessomir
