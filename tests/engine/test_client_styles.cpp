// SPDX-License-Identifier: GPL-3.0-or-later
// The AI client's conversation styles: the table, the paragraph in the system entry, and the
// engine applying a change to the next request only.
#include "core/qt_strings.h"
#include "engine/client_styles.h"
#include "engine/engine_harness.h"
#include "engine/prompts.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

using test::EngineHarness;
using test::profile_named;

// Checks how a client style's paragraph is added to, taken out of and swapped within the system
// entry, first with the text functions alone, then through an engine talking to a fake chat
// server. The text tests build their input from the prompt and continuation constants below. The
// engine tests compare messages()[0], or the system entry of a sent request, with
// build_system_prompt output passed through with_client_style, so both sides share one prompt
// builder and a mismatch points at the style handling.
const QString kCounsellor = QStringLiteral("咨询师");
const QString kPrompt = QStringLiteral("你是一位正在寻求心理咨询的来访者。\n请以真实、自然的方式充分表达。");
// Name and round number must match the profile and the session that
// LoadedRoundHasTheParagraphBeforeItsContinuation loads, because that test expects exactly this
// text at the end of the system entry. It is built from kCounsellor, so it has to stay below it.
const QString kContinuation = continuation_text(kCounsellor, QStringLiteral("林晓"), 2);

// at() throws on a missing key or an empty messages array, so a malformed request fails the test
// instead of yielding an empty string.
QString system_content(const Json& request) {
    return to_qstring(request.at("messages").at(0).at("content").get<std::string>());
}

TEST(ClientStyles, TableHoldsTheDefaultThenSixStylesEachWithTooltipAndPrompt) {
    EXPECT_EQ(client_style_names(),
              (QStringList{QStringLiteral("默认"), QStringLiteral("平实"), QStringLiteral("情绪化"), QStringLiteral("话多"),
                           QStringLiteral("寡言"), QStringLiteral("跑题"), QStringLiteral("讨好")}));
    // The default is the entry without a paragraph, which is why the loop below skips it after the
    // tooltip check.
    EXPECT_TRUE(client_styles().front().prompt.isEmpty());
    QStringList prompts;
    for (const ClientStyle& s : client_styles()) {
        EXPECT_TRUE(s.tooltip.startsWith(s.name + QStringLiteral("："))) << s.name.toStdString();
        if (s.name == DEFAULT_CLIENT_STYLE) continue;
        // Two to four sentences, the last one keeping the style for the whole conversation
        // and out of the client's words.
        const qsizetype sentences = s.prompt.count(QStringLiteral("。"));
        // Sentences are counted by their full stop 。, so one ending in ？ or ！ would not count
        // towards the two to four.
        EXPECT_GE(sentences, 2) << s.name.toStdString();
        EXPECT_LE(sentences, 4) << s.name.toStdString();
        EXPECT_TRUE(s.prompt.endsWith(QStringLiteral("。"))) << s.name.toStdString();
        EXPECT_TRUE(s.prompt.contains(QStringLiteral("贯穿整场对话"))) << s.name.toStdString();
        EXPECT_TRUE(s.prompt.contains(QStringLiteral("不要提及"))) << s.name.toStdString();
        // Each prompt is compared with those before it, which covers each pair once and catches a
        // paragraph copied to a second style.
        EXPECT_FALSE(prompts.contains(s.prompt)) << s.name.toStdString();
        prompts << s.prompt;
    }
}

TEST(ClientStyles, EachStyleAppendsExactlyItsParagraphAfterABlankLine) {
    for (const ClientStyle& s : client_styles()) {
        const QString styled = with_client_style(kPrompt, s.name);
        if (s.name == DEFAULT_CLIENT_STYLE) {
            // Exact equality: the default may not leave a blank line or an empty 【对话风格】 heading
            // behind.
            EXPECT_EQ(styled, kPrompt);
            continue;
        }
        EXPECT_EQ(styled, kPrompt + QStringLiteral("\n\n【对话风格】") + s.prompt) << s.name.toStdString();
        // The way back must restore the prompt to the character. kPrompt has a line break of its
        // own, so stripping cannot simply cut at the first newline.
        EXPECT_EQ(strip_client_style(styled), kPrompt) << s.name.toStdString();
    }
    // A name outside the table, such as one left in an old setting, must neither fail nor add
    // text. Both the paragraph and the looked-up record fall back to the default.
    EXPECT_EQ(with_client_style(kPrompt, QStringLiteral("不存在的风格")), kPrompt) << "unknown name = default";
    EXPECT_EQ(client_style(QStringLiteral("不存在的风格")).name, DEFAULT_CLIENT_STYLE);
}

TEST(ClientStyles, RestyleReplacesTheParagraphAndKeepsTheContinuationLast) {
    // Seven names give 49 pairs, among them a style onto itself, which must not double the
    // paragraph, and the default in both directions, where a paragraph has to appear or vanish.
    for (const QString& from : client_style_names()) {
        for (const QString& to : client_style_names()) {
            const std::string pair = (from + QStringLiteral("→") + to).toStdString();
            EXPECT_EQ(restyle_system_entry(with_client_style(kPrompt, from), QString(), to),
                      with_client_style(kPrompt, to)) << pair;
            // Here the old paragraph sits in the middle of the text. The new one must take its
            // place before the continuation: appending it at the end would give the right pieces
            // in the wrong order.
            EXPECT_EQ(restyle_system_entry(with_client_style(kPrompt, from) + kContinuation, kContinuation, to),
                      with_client_style(kPrompt, to) + kContinuation) << pair;
        }
    }
}

// A counsellor-role conversation with a profile, on the fake chat server.
struct StyledConversation {
    EngineHarness h;
    QString base;   // the system prompt without a style

    StyledConversation() {
        // The profile goes in before start(), which makes the first stored profile the current
        // client. set_role() then opens the counsellor conversation with that client.
        h.add_profile(profile_named(QStringLiteral("林晓")));
        h.start(true);
        h.server.set_default_content(QStringLiteral("嗯。"));
        h.app->set_role(kCounsellor);
        // Read after set_role(), since the client in use and the approach belong to the
        // conversation just opened. The result equals messages()[0] while the default style is
        // set.
        base = build_system_prompt(kCounsellor, h.app->therapy_approach(), h.app->current_client_used().get(), {});
    }
};

TEST(ClientStyles, DefaultLeavesTheCounsellorRolePromptUnchanged) {
    StyledConversation c;
    EXPECT_EQ(c.h.app->client_style(), QStringLiteral("默认"));
    EXPECT_EQ(c.h.app->messages()[0].content, c.base);
    EXPECT_FALSE(c.base.contains(QStringLiteral("【对话风格】")));
}

TEST(ClientStyles, ChangeMidConversationReachesTheNextRequestOnly) {
    StyledConversation c;
    c.h.app->set_client_style(QStringLiteral("情绪化"));
    c.h.send(QStringLiteral("你好，今天想聊什么？"));
    // Drops the view calls made so far, so that the update_status count below belongs to the
    // second style change alone.
    c.h.view.clear_log();
    c.h.app->set_client_style(QStringLiteral("寡言"));
    EXPECT_EQ(c.h.app->messages().size(), 4u) << "no transcript line for a style change";
    EXPECT_EQ(c.h.view.count(QStringLiteral("update_status")), 1);
    c.h.send(QStringLiteral("能多说一点吗？"));

    const auto requests = c.h.server.chat_requests();
    ASSERT_EQ(requests.size(), 2u);
    // The first request keeps the style that was set when it was sent, although the style has
    // changed since.
    EXPECT_EQ(system_content(parse_json(requests[0].body)), with_client_style(c.base, QStringLiteral("情绪化")));
    EXPECT_EQ(system_content(parse_json(requests[1].body)), with_client_style(c.base, QStringLiteral("寡言")));
    // The four entries are system, user, assistant and user. The welcome line is in the transcript
    // but is not sent.
    EXPECT_EQ(parse_json(requests[1].body).at("messages").size(), 4u) << "the exchange itself is untouched";

    c.h.app->set_client_style(QStringLiteral("默认"));
    EXPECT_EQ(c.h.app->messages()[0].content, c.base);
}

TEST(ClientStyles, FreshConversationKeepsTheChosenStyle) {
    StyledConversation c;
    c.h.app->set_client_style(QStringLiteral("跑题"));
    ASSERT_TRUE(c.h.app->reset_conversation(true));
    EXPECT_EQ(c.h.app->messages()[0].content, with_client_style(c.base, QStringLiteral("跑题")));
    EXPECT_EQ(c.h.app->client_style(), QStringLiteral("跑题"));
}

TEST(ClientStyles, RandomBackgroundConversationGetsTheStyleToo) {
    EngineHarness h;
    h.start(false);
    h.app->set_client_style(QStringLiteral("讨好"));
    h.app->set_role(kCounsellor);
    // Without a stored profile the conversation runs on a random background, the other branch of
    // the prompt builder.
    ASSERT_EQ(h.app->current_client_used(), nullptr);
    // The expected prompt takes the background the engine has already drawn. A new draw here could
    // describe another client and never match.
    EXPECT_EQ(h.app->messages()[0].content,
              with_client_style(build_system_prompt(kCounsellor, h.app->therapy_approach(), nullptr, {},
                                                    h.app->client_background()),
                                QStringLiteral("讨好")));
}

TEST(ClientStyles, ClientRolePromptNeverCarriesTheStyle) {
    EngineHarness h;
    h.start(false);
    // In the client role the AI plays the counsellor, so this prompt must survive both a style
    // change and a reset unaltered.
    const QString counsellor_prompt = h.app->messages()[0].content;
    h.app->set_client_style(QStringLiteral("话多"));
    EXPECT_EQ(h.app->messages()[0].content, counsellor_prompt);
    ASSERT_TRUE(h.app->reset_conversation(true));
    EXPECT_EQ(h.app->messages()[0].content, counsellor_prompt);
    EXPECT_EQ(h.app->client_style(), QStringLiteral("话多")) << "kept for the counsellor role";
}

TEST(ClientStyles, LoadedRoundHasTheParagraphBeforeItsContinuation) {
    EngineHarness h;
    ClientProfile p = profile_named(QStringLiteral("林晓"));
    p.sessions = {Session(1, QStringLiteral("2026-02-01T09:00:00.000000"),
                          {SessionMessage(kCounsellor, QStringLiteral("开场"))}, QStringLiteral("一"), Json::object()),
                  Session(2, QStringLiteral("2026-02-02T09:00:00.000000"),
                          {SessionMessage(kCounsellor, QStringLiteral("再见面"))}, QStringLiteral("二"), Json::object())};
    h.add_profile(p);
    h.start(false);
    h.app->set_role(kCounsellor);
    h.app->set_client_style(QStringLiteral("情绪化"));
    // The session pointer passed below must point into the engine's own record, not into the local
    // p.
    const auto profile = h.app->clients().at(0);
    h.app->load_session(&profile->sessions.at(1), profile);

    const QString base = build_system_prompt(kCounsellor, h.app->therapy_approach(), profile.get(), {});
    EXPECT_EQ(h.app->messages()[0].content, with_client_style(base, QStringLiteral("情绪化")) + kContinuation);
    h.app->set_client_style(QStringLiteral("平实"));
    EXPECT_EQ(h.app->messages()[0].content, with_client_style(base, QStringLiteral("平实")) + kContinuation);
    h.app->set_client_style(QStringLiteral("默认"));
    EXPECT_EQ(h.app->messages()[0].content, base + kContinuation);
    h.app->set_client_style(QStringLiteral("讨好"));
    EXPECT_EQ(h.app->messages()[0].content, with_client_style(base, QStringLiteral("讨好")) + kContinuation)
        << "from the default, the paragraph still goes before the continuation";
}

}  // namespace
}  // namespace tessomir
