// SPDX-License-Identifier: GPL-3.0-or-later
// The production HttpClient: one libcurl easy handle per request, so any thread may post.
#include "services/http_client.h"

#include "services/cancel_token.h"

#include <QUrl>
#include <chrono>
#include <curl/curl.h>
#include <exception>
#include <memory>

namespace tessomir {
namespace {

// The URL as it may appear in an error text: no user info, no query (a token may ride
// in the query), no fragment.
QString printable_url(const QString& url) {
    return QUrl(url).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString();
}

bool has_control_character(const QByteArray& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

struct BodySink {
    CURL* handle;
    HttpResponse* response;
    qint64 limit;
    const HttpClient::BodyPieces* pieces;   // null: the body is kept in the response
    qint64 received = 0;
    bool over_limit = false;
    std::exception_ptr failure;   // thrown by `pieces`, passed on after the transfer
};

// Returning less than was offered makes libcurl abort the transfer (CURLE_WRITE_ERROR).
size_t append_body(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<BodySink*>(target);
    const size_t bytes = size * count;
    if (sink->received + qint64(bytes) > sink->limit) {
        sink->over_limit = true;
        return 0;
    }
    sink->received += qint64(bytes);
    if (!sink->pieces) {
        sink->response->body.append(data, qsizetype(bytes));
        return bytes;
    }
    if (sink->response->status == 0) {
        curl_easy_getinfo(sink->handle, CURLINFO_RESPONSE_CODE, &sink->response->status);
        const char* content_type = nullptr;
        curl_easy_getinfo(sink->handle, CURLINFO_CONTENT_TYPE, &content_type);
        if (content_type) sink->response->content_type = content_type;
    }
    try {
        (*sink->pieces)(*sink->response, QByteArrayView(data, qsizetype(bytes)));
    } catch (...) {
        // An exception must not cross libcurl's C frames.
        sink->failure = std::current_exception();
        return 0;
    }
    return bytes;
}

struct Progress {
    int stall_ms = 0;   // 0: no stall limit
    curl_off_t last_received = -1;
    std::chrono::steady_clock::time_point last_change = std::chrono::steady_clock::now();
    bool stalled = false;
};

// A cancelled job (the program is closing) stops its transfer at the next progress call, and
// so does a streamed reply that has sent nothing for its stall limit.
int watch_progress(void* target, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    if (job_cancelled()) return 1;
    auto* progress = static_cast<Progress*>(target);
    if (progress->stall_ms <= 0) return 0;
    const auto now = std::chrono::steady_clock::now();
    if (received != progress->last_received) {
        progress->last_received = received;
        progress->last_change = now;
        return 0;
    }
    if (now - progress->last_change >= std::chrono::milliseconds(progress->stall_ms)) {
        progress->stalled = true;
        return 1;
    }
    return 0;
}

// curl_global_init once per process, before the first handle: not every libcurl makes it
// thread-safe, a function-local static is.
bool curl_ready() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

struct CurlHandle {
    CURL* handle = curl_ready() ? curl_easy_init() : nullptr;
    curl_slist* headers = nullptr;
    ~CurlHandle() {
        curl_slist_free_all(headers);
        if (handle) curl_easy_cleanup(handle);
    }
};

class CurlHttpClient final : public HttpClient {
public:
    HttpResponse post(const HttpRequest& request) override { return perform(request, nullptr); }

    HttpResponse post_streaming(const HttpRequest& request, const BodyPieces& on_piece) override {
        return perform(request, &on_piece);
    }

private:
    HttpResponse perform(const HttpRequest& request, const BodyPieces* pieces) {
        if (!url_is_allowed(request.url))
            throw HttpError(QStringLiteral("refused URL (plain http is only for loopback hosts): %1")
                                .arg(printable_url(request.url)));
        CurlHandle curl;
        if (!curl.handle) throw HttpError(QStringLiteral("cannot start an HTTP request"));

        const QByteArray url = request.url.toUtf8();
        const bool plain_http = request.url.startsWith(QLatin1String("http:"), Qt::CaseInsensitive);
        for (const auto& [name, value] : request.headers) {
            // A line break would smuggle a header line; the text names no header value.
            if (has_control_character(name) || has_control_character(value))
                throw HttpError(QStringLiteral("refused request: a header contains a line break or control character"));
            curl.headers = curl_slist_append(curl.headers, (name + ": " + value).constData());
        }
        // No "Expect: 100-continue" round trip before larger bodies.
        curl.headers = curl_slist_append(curl.headers, "Expect:");

        HttpResponse response;
        CURL* h = curl.handle;
        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        const bool watch_stall = pieces && request.stall_timeout_ms > 0;
        if (watch_stall) {
            // A streamed reply may take longer than any fixed limit; only silence ends it.
            curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 0L);
            curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(request.stall_timeout_ms));
        } else {
            curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(request.timeout_ms));
        }
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        // Loopback traffic never goes through a proxy from the environment.
        if (plain_http) curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, curl.headers);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body);
        BodySink sink{h, &response, request.max_reply_bytes, pieces, 0, false, nullptr};
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
        // A declared length above the limit fails before the first byte is read.
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.max_reply_bytes));
        Progress progress;
        progress.stall_ms = watch_stall ? request.stall_timeout_ms : 0;
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, watch_progress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &progress);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

        const CURLcode code = curl_easy_perform(h);
        if (sink.failure) std::rethrow_exception(sink.failure);
        if (progress.stalled)
            throw HttpError(QStringLiteral("no data received for %1 s (%2)")
                                .arg(request.stall_timeout_ms / 1000.0)
                                .arg(printable_url(request.url)));
        if (sink.over_limit || code == CURLE_FILESIZE_EXCEEDED)
            throw HttpError(QStringLiteral("reply larger than %1 MB, transfer aborted (%2)")
                                .arg(request.max_reply_bytes / (1024 * 1024))
                                .arg(printable_url(request.url)));
        if (code != CURLE_OK)
            throw HttpError(QStringLiteral("%1 (%2)")
                                .arg(QString::fromUtf8(curl_easy_strerror(code)),
                                     printable_url(request.url)));
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
        const char* content_type = nullptr;
        curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &content_type);
        if (content_type) response.content_type = content_type;
        return response;
    }
};

}  // namespace

std::shared_ptr<HttpClient> make_curl_http_client() { return std::make_shared<CurlHttpClient>(); }

}  // namespace tessomir
