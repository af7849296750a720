// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_http_server.h"

#include <httplib.h>

#include <QList>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

namespace tessomir::test {
namespace {

QByteArray to_bytes(const std::string& text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::string to_std(const QByteArray& bytes) {
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// httplib files the connection's own addresses among the request headers; no client sent them.
bool is_connection_info(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
           name == "LOCAL_PORT";
}

QByteArray percent_decode(const QByteArray& raw) {
    QByteArray plus_as_space = raw;
    plus_as_space.replace('+', ' ');
    return QByteArray::fromPercentEncoding(plus_as_space);
}

// httplib's own params are sorted by name; the query is read from the raw target to keep its order.
std::vector<std::pair<QByteArray, QByteArray>> parse_query(const QByteArray& query) {
    std::vector<std::pair<QByteArray, QByteArray>> out;
    if (query.isEmpty()) return out;
    for (const QByteArray& part : query.split('&')) {
        if (part.isEmpty()) continue;
        const qsizetype eq = part.indexOf('=');
        if (eq < 0)
            out.emplace_back(percent_decode(part), QByteArray());
        else
            out.emplace_back(percent_decode(part.left(eq)), percent_decode(part.mid(eq + 1)));
    }
    return out;
}

// A thread for every connection, as many as the clients open. httplib's default pool has a
// few workers, and each idle keep-alive connection holds one, which would stall other clients.
class ThreadPerConnection final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override {
        std::lock_guard lock(mutex_);
        reap_finished();
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([fn = std::move(fn), done] {
            fn();
            *done = true;
        });
        workers_.push_back({std::move(thread), std::move(done)});
    }

    void shutdown() override {
        std::vector<Worker> workers;
        {
            std::lock_guard lock(mutex_);
            workers.swap(workers_);
        }
        for (auto& worker : workers) worker.thread.join();
    }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void reap_finished() {
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (*it->done) {
                it->thread.join();
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex mutex_;
    std::vector<Worker> workers_;
};

}  // namespace

struct FakeHttpServer::Impl {
    httplib::Server server;
    std::thread listen_thread;

    std::mutex mutex;
    std::condition_variable stop_cv;
    bool stopping = false;
    int releases = 0;   // calls of release_delayed_replies()
    std::map<QByteArray, std::deque<ScriptedReply>> queues;
    std::map<QByteArray, ScriptedReply> defaults;
    std::vector<RecordedRequest> requests;

    void handle(const httplib::Request& req, std::string body, httplib::Response& res);
    ScriptedReply next_reply_locked(const QByteArray& path);
};

void FakeHttpServer::Impl::handle(const httplib::Request& req, std::string body,
                                  httplib::Response& res) {
    RecordedRequest request;
    request.method = to_bytes(req.method);
    // The raw target, not httplib's decoded path: paths are matched as the client sent them.
    const QByteArray target = to_bytes(req.target);
    const qsizetype q = target.indexOf('?');
    request.path = q < 0 ? target : target.left(q);
    request.query = parse_query(q < 0 ? QByteArray() : target.mid(q + 1));
    for (const auto& [name, value] : req.headers)
        if (!is_connection_info(name)) request.headers.emplace_back(to_bytes(name), to_bytes(value));
    request.body = to_bytes(body);

    std::unique_lock lock(mutex);
    requests.push_back(request);
    const ScriptedReply reply = next_reply_locked(request.path);
    const int releases_before = releases;
    if (reply.delay_ms > 0 &&
        stop_cv.wait_for(lock, std::chrono::milliseconds(reply.delay_ms),
                         [&] { return stopping || releases != releases_before; }) &&
        stopping) {
        // Cut short by destruction: the connection drops right after the reply head, so a
        // client still waiting sees a failed transfer rather than the scripted reply.
        res.status = 503;
        res.set_content_provider(1, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
    }
    lock.unlock();

    res.status = reply.status;
    for (const auto& [name, value] : reply.extra_headers) res.set_header(to_std(name), to_std(value));
    if (!reply.chunks.empty()) {
        struct Cursor {
            size_t next = 0;
        };
        auto cursor = std::make_shared<Cursor>();
        res.set_chunked_content_provider(
            to_std(reply.content_type), [this, reply, cursor](size_t, httplib::DataSink& sink) {
                auto stopping_now = [this] {
                    std::lock_guard guard(mutex);
                    return stopping;
                };
                if (cursor->next == reply.chunks.size()) {
                    if (reply.drop_after_chunks) return false;
                    sink.done();
                    return true;
                }
                if (cursor->next > 0 && reply.chunk_interval_ms > 0) {
                    std::unique_lock wait(mutex);
                    if (stop_cv.wait_for(wait, std::chrono::milliseconds(reply.chunk_interval_ms),
                                         [this] { return stopping; }))
                        return false;
                }
                if (reply.gate && !reply.gate->wait_turn(stopping_now)) return false;
                if (stopping_now()) return false;
                const QByteArray& chunk = reply.chunks[cursor->next++];
                const bool ok = sink.write(chunk.constData(), size_t(chunk.size()));
                if (reply.gate) reply.gate->mark_written();
                return ok;
            });
    } else if (reply.endless) {
        const std::string chunk = to_std(reply.body);
        res.set_chunked_content_provider(to_std(reply.content_type), [this, chunk](size_t, httplib::DataSink& sink) {
            {
                std::lock_guard guard(mutex);
                if (stopping) return false;
            }
            return sink.write(chunk.data(), chunk.size());
        });
    } else if (reply.content_type.isEmpty())
        res.body = to_std(reply.body);  // httplib still labels a non-empty body text/plain
    else
        res.set_content(reply.body.constData(), size_t(reply.body.size()), to_std(reply.content_type));
}

ScriptedReply FakeHttpServer::Impl::next_reply_locked(const QByteArray& path) {
    auto queue = queues.find(path);
    if (queue != queues.end() && !queue->second.empty()) {
        ScriptedReply reply = std::move(queue->second.front());
        queue->second.pop_front();
        return reply;
    }
    if (auto def = defaults.find(path); def != defaults.end()) return def->second;
    return ScriptedReply{404, "no reply scripted for " + path, "text/plain", 0, {}};
}

void ChunkGate::release(int n) {
    {
        std::lock_guard lock(mutex_);
        allowed_ += n;
    }
    cv_.notify_all();
}

void ChunkGate::open() {
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    cv_.notify_all();
}

bool ChunkGate::wait_written(int n) const {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return written_ >= n; });
}

int ChunkGate::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

bool ChunkGate::wait_turn(const std::function<bool()>& stop) {
    std::unique_lock lock(mutex_);
    // Woken by a release; the short wait only lets a server that is shutting down give up.
    while (!open_ && allowed_ == 0) {
        if (stop()) return false;
        cv_.wait_for(lock, std::chrono::milliseconds(20));
    }
    if (!open_) --allowed_;
    return true;
}

void ChunkGate::mark_written() {
    {
        std::lock_guard lock(mutex_);
        ++written_;
    }
    cv_.notify_all();
}

std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

std::optional<QByteArray> RecordedRequest::query_value(const QByteArray& name) const {
    for (const auto& [key, value] : query)
        if (key == name) return value;
    return std::nullopt;
}

FakeHttpServer::FakeHttpServer() : impl_(std::make_unique<Impl>()) {
    httplib::Server& server = impl_->server;
    server.new_task_queue = [] { return new ThreadPerConnection; };
    Impl* impl = impl_.get();
    // Bodies are read through a content reader: httplib's own body reading refuses a
    // form-encoded body above 8 KiB, and the fake must take whatever the client sends.
    const httplib::Server::HandlerWithContentReader with_body =
        [impl](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
            std::string body;
            const bool complete = read([&body](const char* data, size_t length) {
                body.append(data, length);
                return true;
            });
            if (!complete) {  // the client went away mid-body; nothing to record
                res.status = 400;
                return;
            }
            impl->handle(req, std::move(body), res);
        };
    const httplib::Server::Handler without_body = [impl](const httplib::Request& req,
                                                         httplib::Response& res) {
        impl->handle(req, req.body, res);
    };
    // Every path of every method reaches the script (HEAD is answered by the GET handler).
    const std::string any_path = ".*";
    server.Get(any_path, without_body);
    server.Options(any_path, without_body);
    server.Post(any_path, with_body);
    server.Put(any_path, with_body);
    server.Patch(any_path, with_body);
    server.Delete(any_path, with_body);

    // An idle keep-alive connection holds its thread, and httplib notices the server stopping
    // only when that wait ends: a short wait keeps destruction quick.
    server.set_keep_alive_timeout(1);

    port_ = server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("fake server: cannot listen on 127.0.0.1");
    // Connections queue on the bound socket until the accept loop runs.
    impl_->listen_thread = std::thread([&server] { server.listen_after_bind(); });
    // httplib's stop() does nothing before the accept loop has started, so a server destroyed
    // at once would never stop: wait for it here.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeHttpServer::~FakeHttpServer() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->stop_cv.notify_all();
    impl_->server.stop();
    // The accept loop joins every connection thread before it returns.
    impl_->listen_thread.join();
}

QString FakeHttpServer::base_url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

void FakeHttpServer::enqueue(const QByteArray& path, ScriptedReply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->queues[path].push_back(std::move(reply));
}

void FakeHttpServer::set_default_reply(const QByteArray& path, ScriptedReply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->defaults[path] = std::move(reply);
}

std::vector<RecordedRequest> FakeHttpServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::vector<RecordedRequest> FakeHttpServer::requests_to(const QByteArray& path) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<RecordedRequest> out;
    for (const auto& r : impl_->requests)
        if (r.path == path) out.push_back(r);
    return out;
}

void FakeHttpServer::clear_requests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

void FakeHttpServer::release_delayed_replies() {
    {
        std::lock_guard lock(impl_->mutex);
        ++impl_->releases;
    }
    impl_->stop_cv.notify_all();
}

}  // namespace tessomir::test
