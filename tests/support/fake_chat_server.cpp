/*
 * Scripts the chat path of the loopback server and reads back what was sent to it. Content given
 * as plain text is wrapped in the JSON shape of a finished completion, then queued or stored as
 * the default.
 */
#include "fake_chat_server.h"

#include "core/error.h"
#include "core/json.h"
#include "core/qt_strings.h"

namespace tessomir::test {

QByteArray FakeChatServer::choices_body(const QString& content) {
    Json body = {{"id", "chatcmpl-fake"},
                 {"object", "chat.completion"},
                 {"choices", Json::array({{{"index", 0},
                                           {"message", {{"role", "assistant"}, {"content", to_std(content)}}},
                                           {"finish_reason", "stop"}}})}};
    return QByteArray::fromStdString(body.dump());
}

void FakeChatServer::reply_content(const QString& content, int delay_ms) {
    enqueue(kPath, ScriptedReply{200, choices_body(content), "application/json", delay_ms});
}

// The body goes out untouched, labelled as JSON whatever it holds.
void FakeChatServer::reply_status(int status, const QByteArray& body, int delay_ms) {
    enqueue(kPath, ScriptedReply{status, body, "application/json", delay_ms});
}

void FakeChatServer::set_default_content(const QString& content) {
    set_default_reply(kPath, ScriptedReply{200, choices_body(content), "application/json", 0});
}

// Works while a delayed reply is still held back, since a request is recorded before its delay
// begins.
Json FakeChatServer::last_request_json() const {
    const auto all = chat_requests();
    if (all.empty()) throw Error(QStringLiteral("no chat request was received"));
    return parse_json(all.back().body);
}

}  // namespace tessomir::test
