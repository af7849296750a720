#include "fake_http_server.h"

#include <QList>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace tessomir::test {
namespace {

// A connection silent for this long is dropped (the client went away).
constexpr int kIdleLimitMs = 10000;
constexpr int kPollSliceMs = 50;

QByteArray reason_phrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

QByteArray percent_decode(const QByteArray& raw) {
    QByteArray plus_as_space = raw;
    plus_as_space.replace('+', ' ');
    return QByteArray::fromPercentEncoding(plus_as_space);
}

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

bool send_all(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

}  // namespace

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

FakeHttpServer::FakeHttpServer() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) throw std::runtime_error("fake server: socket() failed");
    int yes = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 64) != 0) {
        ::close(listen_fd_);
        throw std::runtime_error("fake server: cannot listen on 127.0.0.1");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (::pipe2(wake_pipe_, O_CLOEXEC) != 0) {
        ::close(listen_fd_);
        throw std::runtime_error("fake server: pipe() failed");
    }
    accept_thread_ = std::thread([this] { accept_loop(); });
}

FakeHttpServer::~FakeHttpServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_cv_.notify_all();
    const char byte = 'x';
    [[maybe_unused]] const auto ignored = ::write(wake_pipe_[1], &byte, 1);
    accept_thread_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(threads_mutex_);
        threads.swap(connection_threads_);
    }
    for (auto& t : threads) t.join();
    ::close(listen_fd_);
    ::close(wake_pipe_[0]);
    ::close(wake_pipe_[1]);
}

QString FakeHttpServer::base_url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

void FakeHttpServer::enqueue(const QByteArray& path, ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    queues_[path].push_back(std::move(reply));
}

void FakeHttpServer::set_default_reply(const QByteArray& path, ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    defaults_[path] = std::move(reply);
}

std::vector<RecordedRequest> FakeHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> FakeHttpServer::requests_to(const QByteArray& path) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    for (const auto& r : requests_)
        if (r.path == path) out.push_back(r);
    return out;
}

void FakeHttpServer::clear_requests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

ScriptedReply FakeHttpServer::next_reply(const QByteArray& path) {
    std::lock_guard lock(mutex_);
    auto queue = queues_.find(path);
    if (queue != queues_.end() && !queue->second.empty()) {
        ScriptedReply reply = std::move(queue->second.front());
        queue->second.pop_front();
        return reply;
    }
    if (auto def = defaults_.find(path); def != defaults_.end()) return def->second;
    return ScriptedReply{404, "no reply scripted for " + path, "text/plain", 0, {}};
}

void FakeHttpServer::accept_loop() {
    while (!stopping_) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents != 0 || stopping_) break;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(threads_mutex_);
        connection_threads_.emplace_back([this, fd] {
            serve_connection(fd);
            ::close(fd);
        });
    }
}

void FakeHttpServer::serve_connection(int fd) {
    QByteArray buffer;
    int idle_ms = 0;
    // Reads more bytes into the buffer; false when the peer closed, we stop, or it idles out.
    auto read_more = [&]() -> bool {
        while (!stopping_ && idle_ms < kIdleLimitMs) {
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, kPollSliceMs);
            if (ready == 0) {
                idle_ms += kPollSliceMs;
                continue;
            }
            if (ready < 0) return false;
            char chunk[8192];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer.append(chunk, n);
            idle_ms = 0;
            return true;
        }
        return false;
    };

    for (;;) {  // one request per iteration (keep-alive)
        qsizetype head_end;
        while ((head_end = buffer.indexOf("\r\n\r\n")) < 0)
            if (!read_more()) return;
        const QList<QByteArray> lines = buffer.left(head_end).split('\n');
        buffer.remove(0, head_end + 4);

        RecordedRequest request;
        const QList<QByteArray> request_line = lines.value(0).trimmed().split(' ');
        if (request_line.size() < 2) return;
        request.method = request_line[0];
        const QByteArray target = request_line[1];
        const qsizetype q = target.indexOf('?');
        request.path = q < 0 ? target : target.left(q);
        request.query = parse_query(q < 0 ? QByteArray() : target.mid(q + 1));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            request.headers.emplace_back(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }

        if (auto expect = request.header("Expect");
            expect && expect->compare("100-continue", Qt::CaseInsensitive) == 0)
            if (!send_all(fd, "HTTP/1.1 100 Continue\r\n\r\n")) return;

        if (auto coding = request.header("Transfer-Encoding");
            coding && coding->compare("chunked", Qt::CaseInsensitive) == 0) {
            for (;;) {  // size line, data, CRLF ... until the zero-size chunk and its CRLF
                qsizetype line_end;
                while ((line_end = buffer.indexOf("\r\n")) < 0)
                    if (!read_more()) return;
                bool ok = false;
                const qsizetype size = buffer.left(line_end).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) return;
                buffer.remove(0, line_end + 2);
                if (size == 0) {
                    while (buffer.indexOf("\r\n") < 0)
                        if (!read_more()) return;
                    buffer.remove(0, buffer.indexOf("\r\n") + 2);
                    break;
                }
                while (buffer.size() < size + 2)
                    if (!read_more()) return;
                request.body += buffer.left(size);
                buffer.remove(0, size + 2);
            }
        } else {
            bool ok = false;
            const qsizetype length = request.header("Content-Length").value_or("0").toLongLong(&ok);
            if (!ok || length < 0) return;
            while (buffer.size() < length)
                if (!read_more()) return;
            request.body = buffer.left(length);
            buffer.remove(0, length);
        }

        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        const ScriptedReply reply = next_reply(request.path);
        if (reply.delay_ms > 0) {
            std::unique_lock lock(mutex_);
            if (stop_cv_.wait_for(lock, std::chrono::milliseconds(reply.delay_ms),
                                  [this] { return stopping_.load(); }))
                return;
        }
        QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                              reason_phrase(reply.status) + "\r\n";
        if (!reply.content_type.isEmpty()) response += "Content-Type: " + reply.content_type + "\r\n";
        for (const auto& [name, value] : reply.extra_headers) response += name + ": " + value + "\r\n";
        response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
        response += reply.body;
        if (!send_all(fd, response)) return;
    }
}

}  // namespace tessomir::test
