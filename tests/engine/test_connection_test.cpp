// SPDX-License-Identifier: GPL-3.0-or-later
// "测试连接": one short chat request with the entered key and endpoints, on the worker pool,
// and one Chinese result line back on the UI thread; no retries, so a bad key answers at once.
#include "engine_harness.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

// Runs test_chat_connection against the fake chat server and records what its callback delivers.
// run_test checks that nothing arrives before the call returns, then lets settle() run the job and
// the posted result. Counting the calls tells one result from none or several. The last test goes
// through these stages by hand, so that it can destroy the engine between the end of the job and
// the delivery.
struct Outcome {
    int calls = 0;
    bool ok = false;
    QString text;
};

Outcome run_test(test::EngineHarness& h, const QString& key, const Endpoints& endpoints) {
    Outcome out;
    // The callback holds out by reference, so it must run before this function returns; settle()
    // sees to that.
    h.app->test_chat_connection(key, endpoints, [&out](bool ok, const QString& text) {
        ++out.calls;
        out.ok = ok;
        out.text = text;
    });
    EXPECT_EQ(out.calls, 0) << "the result arrives through the scheduler, not inside the call";
    h.settle();
    return out;
}

TEST(ConnectionTest, AnAnsweringServiceIsReportedWithItsModel) {
    test::EngineHarness h;
    h.start(false);
    Endpoints endpoints;
    endpoints.deepseek = h.server.base_url();
    endpoints.chat_model = QStringLiteral("my-model");
    h.server.reply_content(QStringLiteral("好"));
    const Outcome out = run_test(h, QStringLiteral("sk-entered"), endpoints);
    EXPECT_EQ(out.calls, 1);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.text, QStringLiteral("连接成功：模型 my-model 已回复。"));
    const auto requests = h.server.chat_requests();
    ASSERT_EQ(requests.size(), 1u);
    const Json body = h.server.last_request_json();
    EXPECT_EQ(body["model"], "my-model");
    EXPECT_EQ(body["max_tokens"], 1);
    EXPECT_EQ(body["messages"].size(), 1u);
}

TEST(ConnectionTest, ARejectedKeyAnswersAfterOneRequestInChinese) {
    test::EngineHarness h;
    h.start(false);
    Endpoints endpoints;
    endpoints.deepseek = h.server.base_url();
    h.server.reply_status(401, "{}");
    const Outcome out = run_test(h, QStringLiteral("sk-wrong"), endpoints);
    EXPECT_EQ(out.calls, 1);
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.text.startsWith(QStringLiteral("连接失败：API Key 无效或无权限，请在 设置 → API 设置 中检查（401 Client Error")))
        << out.text.toStdString();
    // The error line quotes the HTTP failure but may not repeat the entered key.
    EXPECT_FALSE(out.text.contains(QStringLiteral("sk-wrong")));
    EXPECT_EQ(h.server.chat_requests().size(), 1u);
}

TEST(ConnectionTest, NoResultReachesAnEngineThatIsGone) {
    test::EngineHarness h;
    h.start(false);
    Endpoints endpoints;
    endpoints.deepseek = h.server.base_url();
    int calls = 0;
    h.app->test_chat_connection(QStringLiteral("sk"), endpoints, [&](bool, const QString&) { ++calls; });
    // The job finishes here and its result waits in the scheduler, which outlives the engine.
    // Running the posted work after the reset must drop that result.
    h.pool.run_all();
    h.app.reset();
    h.scheduler.run_posted();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace tessomir
