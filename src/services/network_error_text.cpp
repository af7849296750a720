// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/network_error_text.h"

#include <QRegularExpression>

namespace tessomir {
namespace {

struct Description {
    const char* marker;       // a piece of the original text (curl's or our own)
    const char16_t* chinese;  // what the trainee reads
};

// curl_easy_strerror texts and the chat client's own failures, first match wins.
constexpr Description kTransport[] = {
    {"Rate limited", u"请求过于频繁，请稍后再试"},
    {"Couldn't resolve proxy name", u"无法解析代理服务器地址，请检查网络或代理设置"},
    {"Couldn't resolve host name", u"无法连接网络或找不到服务器，请检查网络连接和服务地址"},
    {"Couldn't connect to server", u"服务器拒绝连接，请检查服务地址或稍后再试"},
    {"Timeout was reached", u"连接超时，请检查网络"},
    {"SSL peer certificate or SSH remote key was not OK", u"服务器的安全证书未通过验证，连接已拒绝"},
    {"Peer certificate cannot be authenticated", u"服务器的安全证书未通过验证，连接已拒绝"},
    {"Problem with the SSL CA cert", u"无法验证服务器的安全证书，连接已拒绝"},
    {"SSL connect error", u"安全连接（TLS）建立失败，请检查网络或服务地址"},
    {"Server returned nothing", u"服务器没有回应，请稍后再试"},
    {"Failure when receiving data from the peer", u"网络连接中断，请检查网络后重试"},
    {"Failed sending data to the peer", u"网络连接中断，请检查网络后重试"},
    {"Transferred a partial file", u"回复还没传完连接就断开了，请检查网络后重试"},
    {"no data received for", u"服务器长时间没有发送数据，连接已中断"},
    {"refused URL", u"服务地址不安全：非本机地址必须使用 https://"},
};

const QString kKeyRejected = QStringLiteral("API Key 无效或无权限，请在 设置 → API 设置 中检查");
const QString kServerError = QStringLiteral("服务器暂时出错，请稍后再试");

QString described(const QString& chinese, const QString& original) {
    return chinese + QStringLiteral("（") + original + QStringLiteral("）");
}

}  // namespace

QString network_error_text(const QString& error) {
    // "401 Client Error: Unauthorized for url: …" / "503 Server Error: …": the chat client's
    // text for an error status.
    static const QRegularExpression status(QStringLiteral("^(\\d{3}) (?:Client|Server) Error\\b"));
    if (const auto match = status.match(error); match.hasMatch()) {
        const int code = match.captured(1).toInt();
        if (code == 401 || code == 403) return described(kKeyRejected, error);
        if (code == 429) return described(QString::fromUtf16(kTransport[0].chinese), error);
        if (code >= 500 && code <= 599) return described(kServerError, error);
        return error;
    }
    for (const Description& d : kTransport) {
        if (error.contains(QLatin1String(d.marker))) return described(QString::fromUtf16(d.chinese), error);
    }
    return error;
}

}  // namespace tessomir
