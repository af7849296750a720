// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Getting a JSON value out of a model reply that was asked for "only JSON" but may carry a
// code fence, prose around the object, bare keys, single quotes or trailing commas.
// Usable by every structured request; parsing stays strict (a raw line break inside a
// string is an error the repairs do not fix).
#include "core/json_fwd.h"

#include <QString>
#include <optional>

namespace tessomir {

// Trims, then removes a leading "```json" or "```" with the whitespace after it and a
// trailing "```" with the whitespace before it, anchored at the ends of the whole text.
QString strip_code_fence(const QString& reply);

// Parses the first-"{"-to-last-"}" span; nullopt when there is no such span or it fails.
std::optional<Json> parse_brace_span(const QString& text);

// The four textual repairs: quote bare word keys (\w includes CJK), ' -> ", and drop a
// comma before "}" or "]".
QString repair_json_text(const QString& text);

// The cascade without its fallback: fence strip, whole-text parse (any JSON value is
// returned as is), span, repaired span. nullopt when nothing parses. Logs nothing.
std::optional<Json> salvage_json(const QString& reply);

// The supervisor's reading of a reply: salvage_json, else the warning
// "无法解析JSON，返回原始文本: {head}" and the unparseable-reply mapping.
Json extract_json_from_text(const QString& reply);

// raw, technique, goal, highlight, weakness, suggestion "AI返回格式异常，请手动分析".
Json unparseable_reply_mapping(const QString& raw);

}  // namespace tessomir
