// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One reply on its way to a card: its deltas arrive on the UI thread (posted by the chat job)
// and reach the card at most once per frame. The first delta opens the card; finishing or
// discarding it closes the card. UI thread only.
#include "engine/scheduler.h"
#include "services/deepseek_service.h"

#include <QString>
#include <functional>
#include <optional>

namespace tessomir {

// Where a streamed reply is drawn (the transcript's card or the supervisor pane's).
struct StreamCard {
    std::function<void()> start;
    std::function<void(const QString&)> append;
    std::function<void()> finish;
    std::function<void()> discard;
};

class ReplyStream {
public:
    // One repaint per frame at most: the deltas of 16 ms go to the card together.
    static constexpr int kFrameMs = 16;

    ReplyStream(Scheduler& scheduler, StreamCard card);
    ~ReplyStream();
    ReplyStream(const ReplyStream&) = delete;
    ReplyStream& operator=(const ReplyStream&) = delete;

    // The next delta; the first one opens the card. Returns true for the first.
    bool add(const QString& delta);
    // The complete message follows at once, so text not yet drawn is left out.
    void finish();
    // The text shown so far belongs to nobody (a failed attempt, a replaced conversation).
    void discard();
    bool open() const { return open_; }
    // Everything added since the card opened.
    const QString& text() const { return text_; }

private:
    void flush();
    void close(const std::function<void()>& how);

    Scheduler& scheduler_;
    StreamCard card_;
    bool open_ = false;
    QString text_;
    QString pending_;
    std::optional<int> flush_id_;
};

// The chat job's request: streamed, with each delta and each discarded attempt posted to the
// UI thread's handlers (which check for themselves that their owner still lives), or whole.
// Worker thread; throws the chat client's failure.
QString ask_chat(const DeepSeekService& service, const std::vector<ChatMessage>& request, bool stream,
                 const std::shared_ptr<Scheduler>& scheduler, std::function<void(const QString&)> on_delta,
                 std::function<void()> on_discard);

}  // namespace tessomir
