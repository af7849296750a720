// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The server-sent events of a streamed chat completion, read from the bytes as they arrive:
// "data: {...}" lines carrying choices[0].delta.content, "data: [DONE]" at the end, comment
// lines (": keep-alive") ignored. An event may arrive cut anywhere, inside a line or inside a
// UTF-8 sequence: only complete lines are read. Pure: no I/O, no threads.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace tessomir {

class ChatStreamParser {
public:
    // The next bytes of the body; returns the text deltas of the events they completed, in
    // order (empty deltas left out). Throws Error for an "error" event or an event whose data
    // is not JSON; bytes after [DONE] are ignored.
    QStringList feed(QByteArrayView bytes);
    // The body ended; a last event without its blank line still counts, and its deltas are
    // returned. Throws Error when the stream ended before [DONE] or a finish_reason (cut).
    QStringList finish();

    // [DONE] or a choice with a finish_reason was seen.
    bool done() const { return done_; }
    // Every delta so far, joined.
    const QString& text() const { return text_; }

private:
    void take_line(QByteArrayView line, QStringList& deltas);
    void dispatch(QStringList& deltas);

    QByteArray pending_;   // bytes after the last complete line
    QByteArray data_;      // the data lines of the event being read
    bool has_data_ = false;
    bool done_ = false;
    QString text_;
};

// Whether a reply is an event stream: its Content-Type says so, or, without one, its first
// bytes are an event field or a comment. Anything else is a whole JSON reply.
bool is_event_stream(const QByteArray& content_type, QByteArrayView first_bytes);

}  // namespace tessomir
