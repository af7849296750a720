// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/summary_parser.h"

#include "core/conversation.h"  // json_truthy
#include "core/error.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/qt_strings.h"
#include "core/text.h"

#include <cmath>
#include <limits>

namespace tessomir {

// Splits a model reply into summary text and a state, falling back step by step. The last opening
// brace divides the two: what precedes it becomes the summary, and the span from it is parsed as
// JSON. Both levels then pass through one reader that accepts several JSON types and one clamp
// that holds them to 1..10. Without usable JSON the whole reply serves as the summary, while an
// unreadable level discards the summary too.
const QString kSummaryFailed = QStringLiteral("摘要生成失败。");

namespace {

constexpr int kDefaultBelief = 8;
constexpr int kDefaultDefense = 7;
constexpr qsizetype kHeadLength = 200;

// Compares before converting, so the cast only sees values within 1..10: 0 gives 1, 42 gives 10. A
// NaN would pass both tests, so callers must keep it out.
int clamp_level(long double value) {
    if (value < 1) return 1;
    if (value > 10) return 10;
    return int(value);
}

// A decimal integer with optional sign and surrounding whitespace, as int() reads a string.
int level_from_text(const QString& raw) {
    const QString s = raw.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    if (i == s.size()) throw Error(QStringLiteral("invalid literal for int(): '%1'").arg(raw));
    long double value = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < QLatin1Char('0') || s[i] > QLatin1Char('9'))
            throw Error(QStringLiteral("invalid literal for int(): '%1'").arg(raw));
        value = value * 10 + (s[i].unicode() - '0');
        // Stops a long run of digits from growing without bound; the loop still goes on, so
        // "99999999x" is rejected at its last character.
        if (value > 1e6) value = 1e6;  // already far beyond the clamp
    }
    return clamp_level(negative ? -value : value);
}

// Only an absent key takes the fallback; a present null, array or object throws. The contains test
// must come first because indexing a const object with a missing key is undefined.
int read_level(const Json& state, const char* key, int fallback) {
    if (!state.contains(key)) return fallback;
    const Json& v = state[key];
    if (v.is_boolean()) return clamp_level(v.get<bool>() ? 1 : 0);
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) return clamp_level((long double)v.get<std::uint64_t>());
        return clamp_level((long double)v.get<std::int64_t>());
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d)) throw Error(QStringLiteral("%1: 不是有限的数值").arg(QString::fromLatin1(key)));
        // The fraction is dropped, not rounded: 7.9 gives 7.
        return clamp_level(std::trunc((long double)d));
    }
    if (v.is_string()) return level_from_text(json_text(v));
    throw Error(QStringLiteral("%1 不能转换为整数: %2")
                    .arg(QString::fromLatin1(key), to_qstring(v.dump())));
}

}  // namespace

// Stores the levels as given; read_level has already clamped those of a reply.
Json make_state_assessment(int belief_intensity, int defense_level, bool insight_gained) {
    Json state = Json::object();
    state["belief_intensity"] = belief_intensity;
    state["defense_level"] = defense_level;
    state["insight_gained"] = insight_gained;
    return state;
}

Json default_state_assessment() {
    return make_state_assessment(kDefaultBelief, kDefaultDefense, false);
}

std::pair<QString, Json> parse_summary_response(const QString& reply) {
    const qsizetype open = reply.lastIndexOf(QLatin1Char('{'));
    if (open < 0) return {reply.trimmed(), default_state_assessment()};

    const qsizetype close = reply.lastIndexOf(QLatin1Char('}'));
    // A reply cut off before its closing brace is passed on from the "{" to its end, so it fails
    // to parse and takes the warning path below.
    const QString candidate = close > open ? reply.mid(open, close - open + 1) : reply.mid(open);
    Json state;
    try {
        state = parse_json(candidate.toUtf8());
    } catch (const std::exception& e) {
        qCWarning(lcAi).noquote() << QStringLiteral("JSON解析失败: %1, 原始响应: %2")
                                         .arg(QString::fromUtf8(e.what()),
                                              text::first_code_points(reply, kHeadLength));
        return {reply.trimmed(), default_state_assessment()};
    }

    QString summary = reply.left(open).trimmed();
    while (summary.endsWith(QStringLiteral("："))) summary.chop(1);
    while (summary.endsWith(QLatin1Char(':'))) summary.chop(1);
    // Chopping a colon can expose a space that stood before it.
    summary = summary.trimmed();

    try {
        const int belief = read_level(state, "belief_intensity", kDefaultBelief);
        const int defense = read_level(state, "defense_level", kDefaultDefense);
        const bool insight = state.contains("insight_gained") && json_truthy(state["insight_gained"]);
        return {summary, make_state_assessment(belief, defense, insight)};
    } catch (const std::exception& e) {
        qCCritical(lcAi).noquote() << QStringLiteral("解析摘要响应失败: %1").arg(QString::fromUtf8(e.what()));
        return {kSummaryFailed, default_state_assessment()};
    }
}

}  // namespace tessomir
