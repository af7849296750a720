// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chat-completions service on loopback: scripts "/v1/chat/completions" on a FakeHttpServer.
#include "fake_http_server.h"

#include "core/json_fwd.h"
#include "services/deepseek_service.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <vector>

namespace tessomir::test {

// A Sleeper for DeepSeekService that records the requested seconds and returns at once.
class RecordingSleeper {
public:
    // The callable to hand to the service; it refers to this object, which must outlive it.
    std::function<void(double)> sleeper() {
        return [this](double seconds) {
            std::lock_guard lock(mutex_);
            seconds_.push_back(seconds);
        };
    }
    std::vector<double> seconds() const {
        std::lock_guard lock(mutex_);
        return seconds_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<double> seconds_;
};

class FakeChatServer;
// The real chat client (curl) against `server`, with `sleeper` for its pauses.
DeepSeekService chat_client_of(const FakeChatServer& server, const QString& key, RecordingSleeper& sleeper,
                               int timeout_ms = 3000);

class FakeChatServer : public FakeHttpServer {
public:
    static constexpr const char* kPath = "/v1/chat/completions";

    // A 200 reply in the choices shape whose first message content is `content`.
    void reply_content(const QString& content, int delay_ms = 0);
    // Any status with a raw body (e.g. 429, 401, or a 200 that is not the choices shape).
    void reply_status(int status, const QByteArray& body = {}, int delay_ms = 0);
    // The same content for every request once the queue is empty.
    void set_default_content(const QString& content);

    // A streamed reply: the server-sent events of `deltas` and [DONE], one chunk per event.
    static std::vector<QByteArray> event_chunks(const QStringList& deltas);
    // The same bytes as one body cut at the given offsets (inside a "data:" line, inside a
    // UTF-8 character: anywhere).
    static std::vector<QByteArray> cut(const QByteArray& body, const std::vector<qsizetype>& offsets);
    static QByteArray joined(const std::vector<QByteArray>& chunks);
    // Enqueues a text/event-stream reply made of `chunks`; see ScriptedReply for the rest.
    void reply_stream(std::vector<QByteArray> chunks, std::shared_ptr<ChunkGate> gate = {},
                      int first_delay_ms = 0, int chunk_interval_ms = 0, bool drop_after_chunks = false);

    std::vector<RecordedRequest> chat_requests() const { return requests_to(kPath); }
    // The body of the last chat request, parsed; throws when there was none.
    Json last_request_json() const;

    static QByteArray choices_body(const QString& content);
};

}  // namespace tessomir::test
