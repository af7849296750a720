// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 (any free port) for service tests. It runs on its own
// threads from construction to destruction, answers each path from a queue of scripted replies
// (then from the path's default reply, then 404), and records every request it received.
//
// Built on cpp-httplib, which does the HTTP itself (chunked bodies, Expect: 100-continue,
// keep-alive); httplib.h stays inside the implementation so that includers need not see the
// library's configuration macros.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace tessomir::test {

// Lets the chunks of a streamed reply go when the test says so, and tells how many went.
class ChunkGate {
public:
    // Lets n more chunks be written.
    void release(int n = 1);
    // Lets every chunk, now and later, be written.
    void open();
    // Waits until n chunks have been written (or 10 s passed); false on the time-out.
    bool wait_written(int n) const;
    int written() const;

    // The server's side: waits until the next chunk may go; false when `stop` says to give up.
    bool wait_turn(const std::function<bool()>& stop);
    void mark_written();

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    int allowed_ = 0;
    int written_ = 0;
    bool open_ = false;
};

// A delay no test waits out: the reply comes only at release_delayed_replies(), or the wait
// ends with the server (or the client gives up first).
inline constexpr int kHeldReplyMs = 3600 * 1000;

struct ScriptedReply {
    ScriptedReply() = default;
    ScriptedReply(int status_code, QByteArray reply_body, QByteArray type = "application/json",
                  int delay = 0, std::vector<std::pair<QByteArray, QByteArray>> headers = {})
        : status(status_code), body(std::move(reply_body)), content_type(std::move(type)),
          delay_ms(delay), extra_headers(std::move(headers)) {}

    int status = 200;
    QByteArray body;
    QByteArray content_type = "application/json";
    // Waits this long before answering; longer than the client's time-out = a server that
    // never answers. The wait ends early when the server is destroyed (the connection drops)
    // or at release_delayed_replies() (the reply is sent).
    int delay_ms = 0;
    std::vector<std::pair<QByteArray, QByteArray>> extra_headers;  // e.g. Location
    // Sends the body over and over as chunks until the client hangs up: a reply that never ends.
    bool endless = false;
    // Non-empty: the body is these chunks instead, each written and flushed on its own (after
    // delay_ms for the first), `chunk_interval_ms` apart, each only when `gate` lets it.
    std::vector<QByteArray> chunks;
    int chunk_interval_ms = 0;
    std::shared_ptr<ChunkGate> gate;
    // After the last chunk the connection is dropped instead of ending the body.
    bool drop_after_chunks = false;
};

struct RecordedRequest {
    QByteArray method;
    QByteArray path;                                         // without the query
    std::vector<std::pair<QByteArray, QByteArray>> query;    // percent-decoded, in order
    std::vector<std::pair<QByteArray, QByteArray>> headers;  // as received (grouped by name)
    QByteArray body;

    // Case-insensitive header lookup; nullopt when absent.
    std::optional<QByteArray> header(const QByteArray& name) const;
    std::optional<QByteArray> query_value(const QByteArray& name) const;
};

class FakeHttpServer {
public:
    FakeHttpServer();
    virtual ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    QString base_url() const;

    // Appends a reply for the next request to `path` (exact match, query ignored).
    void enqueue(const QByteArray& path, ScriptedReply reply);
    // Used for `path` whenever its queue is empty.
    void set_default_reply(const QByteArray& path, ScriptedReply reply);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests_to(const QByteArray& path) const;
    void clear_requests();
    // Ends the wait of every reply now held back by its delay: each is sent at once. A test
    // that holds a reply (a long delay) releases it once it has seen what it waits for.
    void release_delayed_replies();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace tessomir::test
