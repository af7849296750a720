// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/speech_text.h"

#include "core/text.h"

namespace tessomir {
namespace {

bool is_opening(QChar c) { return c == QChar(0xFF08) || c == QLatin1Char('('); }
bool is_closing(QChar c) { return c == QChar(0xFF09) || c == QLatin1Char(')'); }

const QString kSplitMarks = QStringLiteral("。！？；，、：");
const QString kJoin = QStringLiteral("，");

}  // namespace

QString clean_text(const QString& text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (is_opening(text.at(i))) {
            // The first closing bracket ends the segment, so nesting is not tracked: "（a（b）c）"
            // leaves "c）".
            qsizetype close = i + 1;
            while (close < text.size() && !is_closing(text.at(close))) ++close;
            if (close < text.size()) {
                i = close + 1;  // the whole segment, both brackets included, goes
                continue;
            }
            // No closing bracket anywhere after it: the rest stays as it is.
            out += text.mid(i);
            break;
        }
        out += text.at(i);
        ++i;
    }
    return out.trimmed();
}

QStringList split_text(const QString& text, int max_length) {
    QStringList parts;
    QString current;
    for (QChar c : text) {
        if (kSplitMarks.contains(c)) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;

    QStringList pieces;
    QString buffer;
    qsizetype buffer_length = 0;
    auto emit_buffer = [&] {
        // Every joined part carries a trailing comma, removed here. The empty check matters when
        // the very first part is already too long to merge.
        if (!buffer.isEmpty()) pieces << buffer.chopped(kJoin.size());
    };
    for (const QString& raw : parts) {
        const QString part = raw.trimmed();
        if (part.isEmpty()) continue;
        const qsizetype part_length = text::code_point_count(part);
        // The buffer's length includes the commas already joined into it.
        if (buffer_length + part_length < max_length) {
            // With max_length 10, parts of 4 and 4 merge (5 + 4 = 9), but 4 and 5 do not (5 + 5 =
            // 10).
            buffer += part + kJoin;
            buffer_length += part_length + 1;
        } else {
            emit_buffer();
            buffer = part + kJoin;
            buffer_length = part_length + 1;
        }
    }
    emit_buffer();
    return pieces;
}

}  // namespace tessomir

namespace tessomir {
namespace {

// The end of the longest prefix of `text` that later text cannot change under clean_text
// and the split: it ends right after a split mark, and every opening bracket before it has a
// closing bracket after it within the prefix.
qsizetype stable_end(const QString& text) {
    qsizetype last_open = -1;
    qsizetype last_close = -1;
    qsizetype stable = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (is_opening(c)) last_open = i;
        else if (is_closing(c)) last_close = i;
        else if (kSplitMarks.contains(c) && (last_open < 0 || last_open < last_close)) stable = i + 1;
    }
    return stable;
}

}  // namespace

QStringList IncrementalSplit::append(const QString& text) {
    text_ += text;
    // Only a new split mark can make a piece final.
    bool has_mark = false;
    for (QChar c : text) has_mark = has_mark || kSplitMarks.contains(c);
    if (!has_mark) return {};
    const qsizetype end = stable_end(text_);
    if (end == 0) return {};
    // Within the stable prefix, every piece but the last is final: the last one may still
    // take the next part in.
    return take_new(split_text(clean_text(text_.left(end)), max_length_), false);
}

QStringList IncrementalSplit::finish() { return take_new(split_text(clean_text(text_), max_length_), true); }

QStringList IncrementalSplit::take_new(const QStringList& pieces, bool all) {
    const qsizetype final_count = all ? pieces.size() : pieces.size() - 1;
    QStringList fresh;
    for (qsizetype i = handed_out_; i < final_count; ++i) fresh << pieces.at(i);
    if (final_count > handed_out_) handed_out_ = final_count;
    return fresh;
}

}  // namespace tessomir
