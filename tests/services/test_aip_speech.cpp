// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "core/json.h"
#include "core/qt_strings.h"
#include "services/aip_speech.h"

#include "core/wav.h"
#include "support/fake_baidu_server.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

using test::FakeBaiduServer;
using test::ScriptedReply;

// Drives AipSpeech through the curl client against a fake server that plays back scripted replies
// and records what it receives. A call to asr first needs a token from the token path, then posts
// the recording and returns the reply as Json. Replies must be scripted before the call that uses
// them, and the recorded requests are read after it. Token and secret are distinctive strings, so
// a search for them in an error text is conclusive.
const QString kToken = QStringLiteral("24.asr-token.42");
const QString kSecret = QStringLiteral("asr-secret-key");

// GoogleTest builds a new fixture for each test, so scripted replies, recorded requests and the
// clock do not carry over.
class Aip : public ::testing::Test {
protected:
    // The clock lambda captures this, so a client must not outlive the fixture; each test keeps
    // its client in a local variable. The lambda reads now at each call, so a change to the field
    // would reach a client that already exists.
    AipSpeech make_client() {
        return AipSpeech(QStringLiteral("118000"), QStringLiteral("asr-api-key"), kSecret, server.endpoints(),
                         make_curl_http_client(), [this] { return now; });
    }
    FakeBaiduServer server;
    qint64 now = 1'700'000'000;
};

TEST_F(Aip, PostsTheRecordingAsTheServiceJsonRequest) {
    server.set_default_token(kToken);
    server.set_default_asr(Json::parse(R"({"err_no":0,"err_msg":"success.","result":["你好"]})"));
    AipSpeech client = make_client();
    const QByteArray wav = make_wav(QByteArray(2048, '\x05'));
    // The last argument holds extra request fields, and dev_pid must turn up in the body beside
    // those the client adds itself.
    client.asr(wav, QStringLiteral("wav"), 16000, Json{{"dev_pid", 1537}});

    const auto asr = server.asr_requests();
    ASSERT_EQ(asr.size(), 1u);
    EXPECT_EQ(asr[0].method, "POST");
    EXPECT_EQ(asr[0].header("Content-Type").value_or(""), "application/json");
    const Json body = parse_json(asr[0].body);
    EXPECT_EQ(body["format"], "wav");
    EXPECT_EQ(body["rate"], 16000);
    EXPECT_EQ(body["channel"], 1);
    EXPECT_EQ(body["token"], to_std(kToken));
    EXPECT_EQ(body["dev_pid"], 1537);
    EXPECT_TRUE(body["cuid"].is_string() && !body["cuid"].get<std::string>().empty());
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(body["speech"].get<std::string>())), wav);
    // len counts the raw bytes, not the base64 text: 3000 bytes would be sent as 4000 characters
    // with len still 3000.
    EXPECT_EQ(body["len"], wav.size());
}

TEST_F(Aip, ReturnsTheReplyMappingAndKeepsItsToken) {
    server.set_default_token(kToken);
    const Json rejected = Json::parse(R"({"err_no":3301,"err_msg":"speech quality error.","sn":"1"})");
    const Json accepted = Json::parse(R"({"err_no":0,"result":["第一","第二"]})");
    // Queued replies are used up in order, so the first call gets the rejection and the second the
    // result.
    server.reply_asr(rejected);
    server.reply_asr(accepted);
    AipSpeech client = make_client();
    // A reply with a non-zero err_no is handed back unchanged and does not throw; the caller has
    // to look at err_no.
    EXPECT_EQ(client.asr("RIFF", QStringLiteral("wav"), 16000), rejected);
    EXPECT_EQ(client.asr("RIFF", QStringLiteral("wav"), 16000), accepted);
    // Two recognitions share one token, and the rejected first one does not make the client fetch
    // another.
    EXPECT_EQ(server.token_requests().size(), 1u);
    const auto token_query = server.token_requests()[0].query;
    EXPECT_EQ(server.token_requests()[0].query_value("grant_type").value_or(""), "client_credentials");
    EXPECT_EQ(server.token_requests()[0].query_value("client_id").value_or(""), "asr-api-key");
}

TEST_F(Aip, FailuresThrowWithoutKeyOrToken) {
    server.set_default_token(kToken);
    AipSpeech client = make_client();
    // The first reply repeats the token in its body, so an error text that quoted the body would
    // give it away. The second is valid JSON with status 200 but a list, which must fail as well
    // because a mapping is expected.
    const struct {
        const char* name;
        ScriptedReply reply;
    } cases[] = {
        {"not JSON", {502, "Bad gateway " + kToken.toUtf8(), "text/plain", 0}},
        {"JSON list", {200, "[1,2]", "application/json", 0}},
    };
    for (const auto& c : cases) {
        server.enqueue(FakeBaiduServer::kAsrPath, c.reply);
        try {
            client.asr("RIFF", QStringLiteral("wav"), 16000);
            // ADD_FAILURE lets the loop go on, so one case that does not throw does not hide the
            // result of the next.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const Error& e) {
            EXPECT_FALSE(e.text().contains(kToken)) << e.what();
            EXPECT_FALSE(e.text().contains(kSecret)) << e.what();
        }
    }
}

TEST_F(Aip, NoTokenMeansNoRecognitionRequest) {
    server.set_default_reply(FakeBaiduServer::kTokenPath, {401, R"({"error":"invalid_client"})", "application/json", 0});
    AipSpeech client = make_client();
    EXPECT_THROW(client.asr("RIFF", QStringLiteral("wav"), 16000), Error);
    // The failed token request must end the call before the recording is sent anywhere.
    EXPECT_TRUE(server.asr_requests().empty());
}

}  // namespace
}  // namespace tessomir
