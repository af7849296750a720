// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small blocking HTTP client interface; production is libcurl.
#include "core/error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tessomir {

inline constexpr qint64 kMaxJsonReplyBytes = 8 * 1024 * 1024;
inline constexpr qint64 kMaxAudioReplyBytes = 32 * 1024 * 1024;

struct HttpRequest {
    QString url;                                          // full URL, query included
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeout_ms = 30000;
    // A longer reply is aborted and fails as HttpError: a server that never stops sending
    // must not grow the buffer without bound. JSON replies are far smaller than this.
    qint64 max_reply_bytes = kMaxJsonReplyBytes;
    // Above 0: a reply that is read as it arrives (post_streaming) has no overall time-out;
    // it fails when no byte has arrived for this long.
    int stall_timeout_ms = 0;
};

struct HttpResponse {
    long status = 0;
    QByteArray body;
    QByteArray content_type;
};

// Transport failures (connection, time-out, refused URL). The text never carries headers.
class HttpError : public Error {
public:
    using Error::Error;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Returns the response whatever its status; throws HttpError when there is none.
    virtual HttpResponse post(const HttpRequest& request) = 0;

    // The pieces of a reply body as they arrive; `head` carries the status and content type.
    // An exception thrown here stops the transfer and is passed on by post_streaming.
    using BodyPieces = std::function<void(const HttpResponse& head, QByteArrayView piece)>;
    // Like post(), but the body goes to `on_piece` as it arrives and the returned response has
    // none. Without an own implementation: post(), then the whole body as one piece.
    virtual HttpResponse post_streaming(const HttpRequest& request, const BodyPieces& on_piece);
};

// libcurl: TLS verification on; plain http only to loopback hosts.
std::shared_ptr<HttpClient> make_curl_http_client();

// http:// is allowed only for 127.0.0.0/8, ::1 and localhost; everything else must be https://.
bool url_is_allowed(const QString& url);
// Percent-encoding of a form or query value.
QByteArray url_encode(const QString& value);

}  // namespace tessomir
