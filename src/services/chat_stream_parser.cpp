// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/chat_stream_parser.h"

#include "core/error.h"
#include "core/json.h"

namespace tessomir {
namespace {

// Turns the raw bytes of a streamed reply into text deltas. feed splits them into lines, take_line
// gathers the data lines of one event, and the blank line after them makes dispatch decode it.
// pending_ and data_ carry a half-read line and a half-read event from one feed to the next, so
// chunks must come in order. After the last chunk finish must be called, since only it reports a
// stream that was cut off.
const QString kCutStream = QStringLiteral("流式回复在结束前中断");

// Takes the text from the object's message, else from a plain string; another shape, such as
// {"code":5}, is shown as its JSON.
QString error_event_text(const Json& error) {
    if (error.is_object() && error.contains("message") && error["message"].is_string())
        return QString::fromStdString(error["message"].get<std::string>());
    if (error.is_string()) return QString::fromStdString(error.get<std::string>());
    return QString::fromStdString(error.dump());
}

}  // namespace

QStringList ChatStreamParser::feed(QByteArrayView bytes) {
    QStringList deltas;
    if (done_) return deltas;
    pending_.append(bytes.data(), bytes.size());
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = pending_.indexOf('\n', start);
        if (end < 0) break;
        QByteArrayView line(pending_.constData() + start, end - start);
        if (line.endsWith('\r')) line.chop(1);
        take_line(line, deltas);
        start = end + 1;
        if (done_) {
            pending_.clear();
            return deltas;
        }
    }
    // Keeps the unfinished tail: after "data: 1\ndat" the bytes "dat" wait for the next call.
    pending_.remove(0, start);
    return deltas;
}

QStringList ChatStreamParser::finish() {
    QStringList last_deltas;
    if (!done_ && !pending_.isEmpty()) {
        // The copy keeps the bytes alive for the view, as pending_ is emptied before the line is
        // read.
        const QByteArray last = pending_;
        pending_.clear();
        QByteArrayView line(last);
        if (line.endsWith('\r')) line.chop(1);
        take_line(line, last_deltas);
    }
    if (!done_ && has_data_) dispatch(last_deltas);
    if (!done_) throw Error(kCutStream);
    return last_deltas;
}

void ChatStreamParser::take_line(QByteArrayView line, QStringList& deltas) {
    if (line.isEmpty()) {
        if (has_data_) dispatch(deltas);
        return;
    }
    if (line.startsWith(':')) return;   // a comment: keep-alive
    const qsizetype colon = line.indexOf(':');
    const QByteArrayView field = colon < 0 ? line : line.first(colon);
    if (field != QByteArrayView("data")) return;   // event, id, retry: nothing we use
    QByteArrayView value = colon < 0 ? QByteArrayView() : line.sliced(colon + 1);
    if (value.startsWith(' ')) value = value.sliced(1);
    // Two lines "data: a" and "data: b" form one payload, "a\nb".
    if (has_data_) data_.append('\n');
    data_.append(value.data(), value.size());
    has_data_ = true;
}

void ChatStreamParser::dispatch(QStringList& deltas) {
    const QByteArray data = data_;
    // Reset before parsing, so that a throw below leaves no old data for the next event.
    data_.clear();
    has_data_ = false;
    if (data.trimmed() == "[DONE]") {
        done_ = true;
        return;
    }
    Json event;
    try {
        event = parse_json(data);
    } catch (const Error& e) {
        throw Error(QStringLiteral("流式回复的事件不是 JSON: %1").arg(e.text()));
    }
    if (!event.is_object()) throw Error(QStringLiteral("流式回复的事件不是 JSON 对象"));
    if (event.contains("error") && !event["error"].is_null())
        throw Error(QStringLiteral("服务返回错误: %1").arg(error_event_text(event["error"])));
    if (!event.contains("choices") || !event["choices"].is_array() || event["choices"].empty()) return;
    const Json& choice = event["choices"][0];
    if (!choice.is_object()) return;
    if (choice.contains("delta") && choice["delta"].is_object()) {
        const Json& delta = choice["delta"];
        if (delta.contains("content") && delta["content"].is_string()) {
            const QString piece = json_text(delta["content"]);
            if (!piece.isEmpty()) {
                text_ += piece;
                deltas << piece;
            }
        }
    }
    // Tested after the delta, so text in the closing event is still kept; [DONE] is then no longer
    // needed.
    if (choice.contains("finish_reason") && !choice["finish_reason"].is_null()) done_ = true;
}

bool is_event_stream(const QByteArray& content_type, QByteArrayView first_bytes) {
    const QByteArray type = content_type.trimmed().toLower();
    if (type.startsWith("text/event-stream")) return true;
    // Another declared type settles it; the bytes are looked at only when the header is empty.
    if (!type.isEmpty()) return false;
    QByteArrayView head = first_bytes.trimmed();
    return head.startsWith(':') || head.startsWith("data:") || head.startsWith("event:") ||
           head.startsWith("id:");
}

}  // namespace tessomir
