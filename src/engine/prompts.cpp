// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/prompts.h"

#include "core/constants.h"
#include "core/conversation.h"
#include "core/json.h"
#include "core/qt_strings.h"
#include "core/text.h"

#include <charconv>

namespace tessomir {

namespace {

// Builds the Chinese texts a role-play conversation starts from: the system prompt for the model,
// the welcome line for the trainee and the note added when a saved round is continued. The
// trainee's role picks the side the model plays, and the profile or the drawn background then
// fills a template through QString::arg. Earlier rounds pass through last_two, review_of_rounds
// and review_block, which adds its heading and memory instruction only when there is a summary to
// recall. Scores and states stored as JSON are printed through prompt_value. Nothing is kept
// between calls, so the system prompt and the welcome line agree only if both get the same profile
// and background.
const QString kCounsellorPrompt = QStringLiteral(
    "你是一位经验丰富的心理咨询师，专长于%1。\n请以专业、共情、非评判的态度与来访者对话。\n"
    "运用%1的核心技术引导来访者。\n回答应简洁、聚焦，每次30-80字，以开放式提问和共情性回应为主，"
    "避免长篇大论，把更多表达空间留给来访者。");
const QString kCounsellorMemory = QStringLiteral(
    "\n【记忆要求】你记得与这位来访者之前咨询中谈到的内容、TA 的困扰与变化。在对话中可以自然承接之前的话题、"
    "留意 TA 的进展，像一段真实的连续咨询关系一样；不要表现得像第一次见面。");
const QString kClientMemory = QStringLiteral(
    "\n【记忆要求】你完整记得以上历次咨询中谈到的内容和自己当时的感受。当咨询师提及之前的话题、约定或你的变化时，"
    "你要能自然承接、回忆并呼应，就像真实来访者记得自己的咨询经历一样；不要表现得像第一次见面。");
// Appended only to the prompt built from a profile; the fixed and random client prompts carry
// their own request for 100-300 characters.
const QString kClientClosing = QStringLiteral(
    "\n请以真实、自然的方式充分表达你的感受、想法和身体反应，详细描述你的体验，每次回复100-300字，"
    "让咨询师能深入理解你的内心世界。");
const QString kFixedClientPrompt = QStringLiteral(
    "你是一位正在寻求心理咨询的来访者，30岁，因工作压力和人际关系困扰前来求助。请充分表达你的感受和想法，每次100-300字。");
// The drawn client of the welcome line: gender, age and problem as the trainee was told them.
const QString kRandomClientPrompt = QStringLiteral(
    "你是一位正在寻求心理咨询的%1来访者，%2岁，因「%3」前来求助。请充分表达你的感受和想法，每次100-300字。");

// {"A": 21, "B": 14.0} becomes "A=21, B=14.0"; a value that is not an object gives an empty text.
QString scores_text(const Json& scores) {
    QStringList pairs;
    if (scores.is_object()) {
        for (const auto& item : scores.items()) {
            pairs << to_qstring(item.key()) + QLatin1Char('=') + prompt_value(item.value());
        }
    }
    return pairs.join(QStringLiteral(", "));
}

bool has_scores(const ClientProfile& p) { return p.scale_scores.is_object() && !p.scale_scores.empty(); }

std::vector<const Session*> last_two(const std::vector<const Session*>& all) {
    // The size test keeps end() - 2 inside the vector: three rounds give the second and third, two
    // or fewer are returned whole. The pointers are copied, so the sessions must outlive the
    // result.
    const auto from = all.size() > 2 ? all.end() - 2 : all.begin();
    return {from, all.end()};
}

QString review_block(const std::vector<const Session*>& rounds, const QString& memory) {
    const QString review = review_of_rounds(rounds);
    // Without a summary the memory instruction is dropped too, so the model is not told to
    // remember talks it was given nothing about.
    if (review.isEmpty()) {
        return {};
    }
    return QStringLiteral("\n历史咨询回顾：") + review + memory;
}

QString state_value(const Json& state, const char* key, int fallback) {
    // The key is tested first because operator[] on a const Json must not be used with a missing
    // key.
    if (state.is_object() && state.contains(key)) {
        return prompt_value(state[key]);
    }
    return QString::number(fallback);
}

}  // namespace

// Floats keep a decimal point even when whole, so 14.0 prints as "14.0" while the integer 14
// prints as "14".
QString prompt_value(const Json& value) {
    if (value.is_string()) return to_qstring(value.get<std::string>());
    if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.is_number_integer()) return QString::number(value.get<long long>());
    if (value.is_number_unsigned()) return QString::number(value.get<unsigned long long>());
    if (value.is_number_float()) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, value.get<double>());
        // to_chars writes no terminating zero, so the length comes from the end pointer it
        // returns.
        QString s = QString::fromLatin1(buf, r.ptr - buf);
        // "14" gains ".0", while "14.5" and "1e+30" stay as they are; the test for 'n' keeps "nan"
        // and "inf" from gaining one.
        if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')) && !s.contains(QLatin1Char('n'))) {
            s += QStringLiteral(".0");
        }
        return s;
    }
    if (value.is_null()) return QStringLiteral("None");
    return to_qstring(dump_line(value));
}

QString review_of_rounds(const std::vector<const Session*>& rounds) {
    QStringList items;
    // The last two rounds are picked before empty summaries are skipped, so an older round never
    // moves up: with summaries "a", "b。" and "", the result is "第2轮：b。".
    for (const Session* s : last_two(rounds)) {
        QString summary = s->summary;
        while (summary.endsWith(QStringLiteral("。"))) {
            summary.chop(1);
        }
        if (!s->summary.isEmpty()) {
            // The number goes in first and holds no percent sign; the summary goes in last, so a
            // "%1" written in it is left alone.
            items << QStringLiteral("第%1轮：%2").arg(s->round).arg(summary);
        }
    }
    if (items.isEmpty()) {
        return {};
    }
    return items.join(QStringLiteral("。")) + QStringLiteral("。");
}

QString build_system_prompt(const QString& trainee_role, const QString& therapy,
                            const ClientProfile* profile,
                            const std::vector<std::shared_ptr<Session>>& client_mode_rounds,
                            const std::optional<RandomBackground>& background) {
    // Only this role is compared; any other value gets a client prompt.
    if (trainee_role == Role::CLIENT) {
        std::vector<const Session*> rounds;
        for (const auto& s : client_mode_rounds) rounds.push_back(s.get());
        // One arg() call fills both %1 places. The review is added afterwards, so percent signs in
        // a summary are never taken for places to fill.
        return kCounsellorPrompt.arg(therapy) + review_block(rounds, kCounsellorMemory);
    }
    if (profile == nullptr) {
        if (!background) return kFixedClientPrompt;
        return kRandomClientPrompt.arg(background->gender, QString::number(background->age), background->problem);
    }
    const ClientProfile& p = *profile;
    // The arg() call with several strings replaces all places in one pass, so a "%2" inside a name
    // or trait is not filled by a later value. It takes strings only, hence QString::number for
    // the age.
    QString prompt = QStringLiteral("你是一位正在寻求心理咨询的来访者。\n基本信息：%1，%2岁，%3。\n性格特质：%4。\n当前情绪状态：%5。")
                         .arg(p.name, QString::number(p.age), p.gender, p.personality_traits, p.emotion_state);
    if (has_scores(p)) {
        prompt += QStringLiteral(" 量表得分：") + scores_text(p.scale_scores);
    }
    if (!p.sessions.empty()) {
        std::vector<const Session*> rounds;
        for (const auto& s : p.sessions) rounds.push_back(&s);
        prompt += review_block(rounds, kClientMemory);
        // The state left by the last round takes precedence, key by key, over the profile's own
        // values: with {"defense_level": 4} and a profile belief of 8, the lines read 8/10 and
        // 4/10. If json_truthy rejects the state, the whole block is left out.
        const Json& state = p.sessions.back().state_after;
        if (json_truthy(state)) {
            prompt += QStringLiteral("\n【当前心理状态（基于上一轮结束时的评估）】");
            prompt += QStringLiteral("\n- 核心信念强度：%1/10").arg(state_value(state, "belief_intensity", p.belief_intensity));
            prompt += QStringLiteral("\n- 防御水平：%1/10").arg(state_value(state, "defense_level", p.defense_level));
            if (state.is_object() && state.contains("insight_gained") && json_truthy(state["insight_gained"])) {
                prompt += QStringLiteral("\n- 上次咨询有重要领悟");
            }
        }
    } else {
        prompt += QStringLiteral("\n【当前心理状态】");
        prompt += QStringLiteral("\n- 核心信念强度：%1/10").arg(p.belief_intensity);
        prompt += QStringLiteral("\n- 防御水平：%1/10").arg(p.defense_level);
    }
    return prompt + kClientClosing;
}

QString build_welcome_message(const QString& trainee_role, const QString& therapy,
                              const ClientProfile* profile,
                              const std::optional<RandomBackground>& background) {
    QString text = QStringLiteral("对话已重置。\n");
    if (trainee_role == Role::CLIENT) {
        return text + QStringLiteral("您将扮演来访者，AI咨询师采用 %1。\n请描述您的问题或困扰。").arg(therapy);
    }
    if (profile != nullptr) {
        const ClientProfile& p = *profile;
        text += QStringLiteral("您将扮演咨询师，与来访者「%1」（%2岁，%3）进行模拟咨询。\n")
                    .arg(p.name, QString::number(p.age), p.gender);
        const QString scores = has_scores(p) ? QStringLiteral("，量表得分：") + scores_text(p.scale_scores) : QString();
        text += QStringLiteral("性格特质：%1。情绪状态：%2%3\n").arg(p.personality_traits, p.emotion_state, scores);
        if (!p.sessions.empty()) {
            const Session& last = p.sessions.back();
            text += QStringLiteral("上次咨询记录：第 %1 轮，于 %2 结束。\n")
                        .arg(QString::number(last.round), text::timestamp_minutes(last.timestamp));
        }
        return text + QStringLiteral("请以专业方式开启对话。");
    }
    // With nothing drawn this shows the defaults of RandomBackground, while build_system_prompt
    // falls back to kFixedClientPrompt; a change to either has to keep the two in agreement.
    const RandomBackground b = background.value_or(RandomBackground{});
    return text + QStringLiteral("您将扮演咨询师，AI扮演一位%1来访者（%2岁），因「%3」前来咨询。\n请以专业方式开启对话。")
                      .arg(b.gender, QString::number(b.age), b.problem);
}

// The leading line break separates the note from the prompt it is appended to. The client's name
// is used only when the trainee is the counsellor; in the other role the argument is ignored.
QString continuation_text(const QString& trainee_role, const QString& client_name, int round) {
    if (trainee_role == Role::COUNSELOR) {
        return QStringLiteral("\n【重要】以下是「%1」第 %2 轮咨询的完整记录。请在此基础上继续本轮咨询：保持与前文的连贯与记忆，"
                              "不要重新打招呼、自我介绍或重新开始。")
            .arg(client_name, QString::number(round));
    }
    return QStringLiteral("\n【重要】以下是你与这位来访者第 %1 轮咨询的完整记录。请在此基础上继续本轮咨询：保持与前文的连贯与记忆，"
                          "不要重新打招呼或重新开始。")
        .arg(round);
}

}  // namespace tessomir
