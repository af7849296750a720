// SPDX-License-Identifier: GPL-3.0-or-later
// The trainee reads a chat failure in Chinese, with the original text kept in brackets.
#include "services/network_error_text.h"

#include <gtest/gtest.h>

using tessomir::network_error_text;

namespace {

// Checks how network_error_text turns a raw failure text into what the trainee reads. A recognised
// text comes back as a Chinese sentence with the whole original in full-width brackets, and any
// other text comes back unchanged. Both tests walk a table and compare complete strings, so a
// changed word or bracket fails. The suffix below puts a request address after libcurl's wording,
// as the match must not need the text to end there.
const QString kUrl = QStringLiteral(" (https://api.deepseek.com/v1/chat/completions)");

TEST(NetworkErrorText, CommonFailuresAreDescribedAndKeepTheOriginal) {
    const struct {
        QString original;
        const char* chinese;
    } cases[] = {
        {QStringLiteral("Couldn't resolve host name") + kUrl, "无法连接网络或找不到服务器，请检查网络连接和服务地址"},
        {QStringLiteral("Couldn't connect to server") + kUrl, "服务器拒绝连接，请检查服务地址或稍后再试"},
        {QStringLiteral("Timeout was reached") + kUrl, "连接超时，请检查网络"},
        {QStringLiteral("SSL peer certificate or SSH remote key was not OK") + kUrl,
         "服务器的安全证书未通过验证，连接已拒绝"},
        {QStringLiteral("SSL connect error") + kUrl, "安全连接（TLS）建立失败，请检查网络或服务地址"},
        {QStringLiteral("Server returned nothing (no headers, no data)") + kUrl, "服务器没有回应，请稍后再试"},
        {QStringLiteral("refused URL (plain http is only for loopback hosts): http://example.org"),
         "服务地址不安全：非本机地址必须使用 https://"},
        {QStringLiteral("Rate limited"), "请求过于频繁，请稍后再试"},
        {QStringLiteral("Transferred a partial file") + kUrl, "回复还没传完连接就断开了，请检查网络后重试"},
        {QStringLiteral("Failure when receiving data from the peer") + kUrl, "网络连接中断，请检查网络后重试"},
        {QStringLiteral("no data received for 30 s") + kUrl, "服务器长时间没有发送数据，连接已中断"},
        {QStringLiteral("401 Client Error: Unauthorized for url: https://api.deepseek.com/v1/chat/completions"),
         "API Key 无效或无权限，请在 设置 → API 设置 中检查"},
        {QStringLiteral("403 Client Error: Forbidden for url: https://api.deepseek.com/v1/chat/completions"),
         "API Key 无效或无权限，请在 设置 → API 设置 中检查"},
        {QStringLiteral("500 Server Error: Internal Server Error for url: https://x"), "服务器暂时出错，请稍后再试"},
        {QStringLiteral("503 Server Error: Service Unavailable for url: https://x"), "服务器暂时出错，请稍后再试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.original.toStdString());
        EXPECT_EQ(network_error_text(c.original),
                  QString::fromUtf8(c.chinese) + QStringLiteral("（") + c.original + QStringLiteral("）"));
    }
}

// 400 and 404 have the same shape as the 401 row above, yet must pass through, so the status
// itself decides.
TEST(NetworkErrorText, OtherFailuresStayAsTheyAre) {
    const QString cases[] = {
        QStringLiteral("回复中没有 choices[0].message.content"),
        QStringLiteral("400 Client Error: Bad Request for url: https://x"),
        QStringLiteral("404 Client Error: Not Found for url: https://x"),
        QStringLiteral("JSON 解析失败: syntax error"),
        QString(),
        // A status-like number inside the text is not a status line.
        QStringLiteral("model said 401 Client Error: nothing"),
    };
    // Qt treats a null and an empty QString as equal, so either one satisfies the QString() row.
    for (const QString& c : cases) EXPECT_EQ(network_error_text(c), c) << c.toStdString();
}

}  // namespace
