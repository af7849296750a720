// SPDX-License-Identifier: GPL-3.0-or-later
// The curl client against the loopback fake server: what goes out, what comes back, and
// which URLs are refused before any connection is made.
#include "support/fake_http_server.h"
#include "support/process_faults.h"
#include "services/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace tessomir {
namespace {

using test::FakeHttpServer;
using test::ScriptedReply;
using test::peak_rss_kb;

struct UrlCase {
    const char* url;
    bool allowed;
};

TEST(UrlIsAllowed, PlainHttpOnlyForLoopbackHosts) {
    const UrlCase cases[] = {
        {"https://api.deepseek.com", true},
        {"https://api.deepseek.com/v1/chat/completions", true},
        {"https://10.0.0.5:8443/x", true},
        {"http://127.0.0.1:8080/v1", true},
        {"http://127.1.2.3/x", true},
        {"http://localhost:9000", true},
        {"http://LOCALHOST/x", true},
        {"http://[::1]:9000/x", true},
        {"http://api.deepseek.com", false},
        {"http://10.0.0.5/x", false},
        {"http://128.0.0.1/x", false},
        {"http://127.0.0.1.evil.example/x", false},
        {"http://localhost.evil.example/x", false},
        {"http://[::2]/x", false},
        {"http://127.0.0.256/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"127.0.0.1:8080", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(url_is_allowed(QString::fromUtf8(c.url)), c.allowed) << c.url;
}

TEST(UrlEncode, EncodesReservedAndNonAscii) {
    EXPECT_EQ(url_encode(QStringLiteral("a b&c=d/e")), QByteArray("a%20b%26c%3Dd%2Fe"));
    EXPECT_EQ(url_encode(QStringLiteral("你好")), QByteArray("%E4%BD%A0%E5%A5%BD"));
    EXPECT_EQ(url_encode(QStringLiteral("A-z_0.9~")), QByteArray("A-z_0.9~"));
}

TEST(CurlHttpClient, SendsMethodHeadersBodyAndReturnsStatusBodyContentType) {
    FakeHttpServer server;
    server.enqueue("/echo", ScriptedReply{201, "{\"ok\":true}", "application/json; charset=utf-8", 0});
    auto http = make_curl_http_client();

    HttpRequest request;
    request.url = server.base_url() + QStringLiteral("/echo?name=%E5%BC%A0&x=1");
    request.headers = {{"Content-Type", "application/json"}, {"X-Probe", "42"}};
    const QByteArray body(5000, 'b');  // larger than curl's Expect threshold
    request.body = body;
    const HttpResponse response = http->post(request);

    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, QByteArray("{\"ok\":true}"));
    EXPECT_EQ(response.content_type, QByteArray("application/json; charset=utf-8"));

    const auto got = server.requests_to("/echo");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, QByteArray("POST"));
    EXPECT_EQ(got[0].body, body);
    EXPECT_EQ(got[0].header("x-probe").value_or(""), QByteArray("42"));
    EXPECT_EQ(got[0].header("Content-Type").value_or(""), QByteArray("application/json"));
    EXPECT_EQ(got[0].query_value("name").value_or(""), QStringLiteral("张").toUtf8());
    EXPECT_EQ(got[0].query_value("x").value_or(""), QByteArray("1"));
}

TEST(FakeHttpServer, ReadsChunkedBodiesAndAnswersByQueueThenDefault) {
    FakeHttpServer server;
    server.enqueue("/c", ScriptedReply(200, "first"));
    server.set_default_reply("/c", ScriptedReply(202, "default"));
    auto http = make_curl_http_client();
    HttpRequest request;
    request.url = server.base_url() + QStringLiteral("/c");
    request.headers = {{"Transfer-Encoding", "chunked"}};
    request.body = QByteArray(70000, 'z');
    const HttpResponse first = http->post(request);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, QByteArray("first"));
    request.headers.clear();
    EXPECT_EQ(http->post(request).status, 202);
    EXPECT_EQ(http->post(request).body, QByteArray("default"));
    const auto got = server.requests_to("/c");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].body, request.body);
    EXPECT_FALSE(got[0].header("Content-Length").has_value());  // really sent in chunks
    request.url = server.base_url() + QStringLiteral("/unscripted");
    EXPECT_EQ(http->post(request).status, 404);
}

TEST(CurlHttpClient, ErrorStatusesAreResponsesNotExceptions) {
    FakeHttpServer server;
    server.enqueue("/p", ScriptedReply{429, "slow down", "text/plain", 0});
    server.enqueue("/p", ScriptedReply{500, "", "text/plain", 0});
    auto http = make_curl_http_client();
    HttpRequest request;
    request.url = server.base_url() + QStringLiteral("/p");
    EXPECT_EQ(http->post(request).status, 429);
    EXPECT_EQ(http->post(request).status, 500);
}

TEST(CurlHttpClient, DoesNotFollowRedirects) {
    FakeHttpServer server;
    server.enqueue("/moved", ScriptedReply{302, "", "text/plain", 0, {{"Location", "/elsewhere"}}});
    server.set_default_reply("/elsewhere", ScriptedReply{200, "followed", "text/plain", 0, {}});
    auto http = make_curl_http_client();
    HttpRequest request;
    request.url = server.base_url() + QStringLiteral("/moved");
    EXPECT_EQ(http->post(request).status, 302);
    EXPECT_TRUE(server.requests_to("/elsewhere").empty());
}

TEST(CurlHttpClient, ServerThatNeverAnswersTimesOut) {
    FakeHttpServer server;
    server.enqueue("/slow", ScriptedReply{200, "late", "text/plain", 5000});
    auto http = make_curl_http_client();
    HttpRequest request;
    request.url = server.base_url() + QStringLiteral("/slow");
    request.timeout_ms = 200;
    EXPECT_THROW(http->post(request), HttpError);
    EXPECT_EQ(server.requests_to("/slow").size(), 1u);
}

TEST(CurlHttpClient, RefusedConnectionIsAnHttpError) {
    int dead_port = 0;
    {
        FakeHttpServer gone;
        dead_port = gone.port();
    }
    auto http = make_curl_http_client();
    HttpRequest request;
    request.url = QStringLiteral("http://127.0.0.1:%1/x").arg(dead_port);
    EXPECT_THROW(http->post(request), HttpError);
}

TEST(CurlHttpClient, RefusesPlainHttpToOtherHostsWithoutShowingSecrets) {
    auto http = make_curl_http_client();
    HttpRequest request;
    request.url = QStringLiteral("http://user:pw-secret@example.com/x?access_token=tok-secret");
    request.headers = {{"Authorization", "Bearer sk-secret"}};
    try {
        http->post(request);
        FAIL() << "plain http to a remote host was sent";
    } catch (const HttpError& e) {
        const QString text = e.text();
        EXPECT_TRUE(text.contains(QStringLiteral("example.com"))) << text.toStdString();
        for (const char* secret : {"pw-secret", "tok-secret", "sk-secret", "Authorization"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(secret))) << text.toStdString();
    }
}

TEST(CurlHttpClient, HeaderWithALineBreakIsRefusedBeforeSending) {
    FakeHttpServer server;
    auto http = make_curl_http_client();
    HttpRequest request;
    request.url = server.base_url() + QStringLiteral("/h");
    request.headers = {{"Authorization", "Bearer sk-secret\r\nX-Injected: yes"}};
    try {
        http->post(request);
        FAIL() << "a header with a line break was sent";
    } catch (const HttpError& e) {
        EXPECT_FALSE(e.text().contains(QStringLiteral("sk-secret")));
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(CurlHttpClient, TransportErrorTextCarriesNoQueryToken) {
    FakeHttpServer server;
    server.enqueue("/slow", ScriptedReply{200, "", "text/plain", 5000});
    auto http = make_curl_http_client();
    HttpRequest request;
    request.url = server.base_url() + QStringLiteral("/slow?tok=tok-secret");
    request.headers = {{"Authorization", "Bearer sk-secret"}};
    request.timeout_ms = 200;
    try {
        http->post(request);
        FAIL() << "expected a time-out";
    } catch (const HttpError& e) {
        EXPECT_FALSE(e.text().contains(QStringLiteral("tok-secret"))) << e.what();
        EXPECT_FALSE(e.text().contains(QStringLiteral("sk-secret"))) << e.what();
    }
}

}  // namespace
}  // namespace tessomir

namespace tessomir {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif


// A server that never stops sending: the transfer is aborted at the cap and fails like any
// other lost attempt, instead of growing the buffer until memory runs out.
TEST(CurlHttpClient, EndlessReplyIsAbortedAtTheCap) {
    FakeHttpServer server;
    ScriptedReply endless{200, QByteArray(64 * 1024, 'x'), "application/json"};
    endless.endless = true;
    server.set_default_reply("/endless", endless);
    auto http = make_curl_http_client();
    const struct {
        qint64 cap;
        const char* text;
    } cases[] = {{kMaxJsonReplyBytes, "reply larger than 8 MB"}, {kMaxAudioReplyBytes, "reply larger than 32 MB"}};
    for (const auto& c : cases) {
        HttpRequest request;
        request.url = server.base_url() + QStringLiteral("/endless");
        request.max_reply_bytes = c.cap;
        const long rss_before = peak_rss_kb();
        try {
            http->post(request);
            ADD_FAILURE() << "an endless reply was returned";
        } catch (const HttpError& e) {
            EXPECT_TRUE(e.text().startsWith(QLatin1String(c.text))) << e.text().toStdString();
        }
        // Recorded for the reader, not asserted.
        ::testing::Test::RecordProperty(std::string("cap_") + std::to_string(c.cap) + "_peak_growth_kb",
                                        int(peak_rss_kb() - rss_before));
        std::printf("cap %lld bytes: aborted, peak RSS %ld kB (+%ld kB)\n", static_cast<long long>(c.cap), peak_rss_kb(),
                    peak_rss_kb() - rss_before);
        // The buffer never holds more than the cap (plus the curl buffer and the test's own).
        // Sanitizer builds keep freed blocks and shadow memory, so the figure only holds
        // for a plain build.
        if (!kSanitized) {
            EXPECT_LT(peak_rss_kb() - rss_before, (c.cap / 1024) * 3);
        }
    }
}

TEST(CurlHttpClient, ReplyUpToTheCapArrivesWholeAndADeclaredLongerOneFailsAtOnce) {
    FakeHttpServer server;
    server.set_default_reply("/fits", ScriptedReply{200, QByteArray(1000, 'a')});
    auto http = make_curl_http_client();
    HttpRequest request;
    request.url = server.base_url() + QStringLiteral("/fits");
    request.max_reply_bytes = 1000;
    EXPECT_EQ(http->post(request).body, QByteArray(1000, 'a'));
    request.max_reply_bytes = 999;   // the Content-Length says 1000
    EXPECT_THROW(http->post(request), HttpError);
}

}  // namespace
}  // namespace tessomir
