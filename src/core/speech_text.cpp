/*
 * Strips bracketed segments from a text and cuts text into pieces for speech. Both functions are
 * single left-to-right scans without shared state; splitting does not strip brackets itself, so
 * that has to happen beforehand.
 */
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
