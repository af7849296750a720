// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/reply_stream.h"

namespace tessomir {

// Gathers the deltas of a streamed reply and passes them to a card in batches. add collects text
// and keeps at most one timer waiting, whose flush hands over what is pending. finish and discard
// cancel that timer, close the card if it is open and clear the text, so the next add opens it
// anew. ask_chat feeds this from a worker by posting to the scheduler.
ReplyStream::ReplyStream(Scheduler& scheduler, StreamCard card) : scheduler_(scheduler), card_(std::move(card)) {}

ReplyStream::~ReplyStream() {
    // The timer's lambda holds this, so it must not fire once the stream is gone.
    if (flush_id_) scheduler_.cancel(*flush_id_);
}

bool ReplyStream::add(const QString& delta) {
    const bool first = !open_;
    if (first) {
        open_ = true;
        card_.start();
    }
    text_ += delta;
    pending_ += delta;
    if (first) {
        // The first characters show at once; later ones wait for the frame.
        flush();
    } else if (!flush_id_) {
        flush_id_ = scheduler_.single_shot(kFrameMs, [this] {
            flush_id_.reset();
            flush();
        });
    }
    return first;
}

void ReplyStream::flush() {
    if (!open_ || pending_.isEmpty()) return;
    const QString text = pending_;
    pending_.clear();
    card_.append(text);
}

void ReplyStream::finish() { close(card_.finish); }

void ReplyStream::discard() { close(card_.discard); }

void ReplyStream::close(const std::function<void()>& how) {
    if (flush_id_) {
        scheduler_.cancel(*flush_id_);
        flush_id_.reset();
    }
    pending_.clear();
    if (open_) {
        open_ = false;
        how();
    }
    text_.clear();
}

QString ask_chat(const DeepSeekService& service, const std::vector<ChatMessage>& request, bool stream,
                 const std::shared_ptr<Scheduler>& scheduler, std::function<void(const QString&)> on_delta,
                 std::function<void()> on_discard) {
    if (!stream) return service.chat(request);
    // The delta is copied into the posted closure, which runs later.
    const ChatStreamEvents events{
        [&](const QString& delta) { scheduler->post([on_delta, delta] { on_delta(delta); }); },
        [&] { scheduler->post(on_discard); }};
    return service.chat_stream(request, events);
}

}  // namespace tessomir
