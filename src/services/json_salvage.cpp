// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/json_salvage.h"

#include "core/error.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/qt_strings.h"
#include "core/text.h"

#include <QRegularExpression>

namespace tessomir {
namespace {

// Reads a model reply as JSON through ever looser attempts, where the first success ends the
// search. After the code fence is gone, the text is parsed whole, then as a brace span, then as a
// brace span of the repaired text. A failed attempt travels as an empty optional, and only the
// outermost call turns the last one into a fixed mapping.
constexpr qsizetype kHeadLength = 200;

// Without this option \w would match ASCII word characters only, and a bare Chinese key would stay
// unquoted.
QRegularExpression unicode_regex(const char* pattern) {
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
}

std::optional<Json> try_parse(const QString& text) {
    try {
        return parse_json(text.toUtf8());
    } catch (const Error&) {
        return std::nullopt;
    }
}

}  // namespace

QString strip_code_fence(const QString& reply) {
    // The json form goes first: removing the bare fence first would leave the word json in front
    // of the object.
    static const QRegularExpression json_fence_start = unicode_regex("\\A```json\\s*");
    static const QRegularExpression fence_start = unicode_regex("\\A```\\s*");
    static const QRegularExpression fence_end = unicode_regex("\\s*```\\z");
    QString text = reply.trimmed();
    text.remove(json_fence_start);
    text.remove(fence_start);
    text.remove(fence_end);
    return text;
}

std::optional<Json> parse_brace_span(const QString& text) {
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('}'));
    // Also covers a missing closing brace (-1) and one that only precedes the opening one, as in
    // "} {".
    if (open < 0 || close <= open) return std::nullopt;
    return try_parse(text.mid(open, close - open + 1));
}

QString repair_json_text(const QString& text) {
    static const QRegularExpression bare_key = unicode_regex("(\\w+):");
    static const QRegularExpression comma_before_brace = unicode_regex(",\\s*\\}");
    static const QRegularExpression comma_before_bracket = unicode_regex(",\\s*\\]");
    QString repaired = text;
    // {goal: 'x',} becomes {"goal": 'x',}, then {"goal": "x",}, then {"goal": "x"}.
    repaired.replace(bare_key, QStringLiteral("\"\\1\":"));
    repaired.replace(QLatin1Char('\''), QLatin1Char('"'));
    repaired.replace(comma_before_brace, QStringLiteral("}"));
    repaired.replace(comma_before_bracket, QStringLiteral("]"));
    return repaired;
}

std::optional<Json> salvage_json(const QString& reply) {
    const QString text = strip_code_fence(reply);
    // Strict readings come first because the repairs also rewrite characters inside strings, which
    // could alter a value that already parses.
    if (auto whole = try_parse(text)) return whole;
    if (auto span = parse_brace_span(text)) return span;
    return parse_brace_span(repair_json_text(text));
}

Json unparseable_reply_mapping(const QString& raw) {
    Json mapping = Json::object();
    mapping["raw"] = to_std(raw);
    mapping["technique"] = "";
    mapping["goal"] = "";
    mapping["highlight"] = "";
    mapping["weakness"] = "";
    mapping["suggestion"] = "AI返回格式异常，请手动分析";
    return mapping;
}

Json extract_json_from_text(const QString& reply) {
    if (auto value = salvage_json(reply)) return *std::move(value);
    // salvage_json does not hand back its stripped text, so it is derived again; raw therefore
    // holds the reply without its fence.
    const QString text = strip_code_fence(reply);
    qCWarning(lcAi).noquote() << QStringLiteral("无法解析JSON，返回原始文本: %1")
                                     .arg(text::first_code_points(text, kHeadLength));
    return unparseable_reply_mapping(text);
}

}  // namespace tessomir
