// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/http_client.h"

#include <QStringList>
#include <QUrl>

namespace tessomir {
namespace {

bool is_loopback_ipv4(const QString& host) {
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3) return false;
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        if (part.toInt() > 255) return false;
    }
    return parts[0].toInt() == 127;
}

}  // namespace

bool url_is_allowed(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    // A URL without a host is refused before its scheme counts, https included.
    if (!parsed.isValid() || parsed.host().isEmpty()) return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = parsed.host().toLower();
    return host == QLatin1String("localhost") || host == QLatin1String("::1") || is_loopback_ipv4(host);
}

HttpResponse HttpClient::post_streaming(const HttpRequest& request, const BodyPieces& on_piece) {
    HttpResponse response = post(request);
    // The body is moved out first, so on_piece sees a head without one; an empty reply makes no
    // call.
    const QByteArray body = std::move(response.body);
    response.body.clear();
    if (!body.isEmpty()) on_piece(response, body);
    return response;
}

QByteArray url_encode(const QString& value) {
    return QUrl::toPercentEncoding(value);
}

}  // namespace tessomir
