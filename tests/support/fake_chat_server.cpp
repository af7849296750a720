// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_chat_server.h"

#include "core/error.h"
#include "core/json.h"
#include "core/qt_strings.h"

namespace tessomir::test {

// Builds chat-completion replies, whole or streamed, and queues them on the one chat path of the
// underlying HTTP server. For a stream, event_chunks() makes the server-sent events, joined() and
// cut() can re-divide their bytes at awkward places, and reply_stream() queues the result with its
// timing and gate. chat_client_of() points a real client at the server, and last_request_json()
// reads back what arrived.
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

void FakeChatServer::reply_status(int status, const QByteArray& body, int delay_ms) {
    enqueue(kPath, ScriptedReply{status, body, "application/json", delay_ms});
}

void FakeChatServer::set_default_content(const QString& content) {
    set_default_reply(kPath, ScriptedReply{200, choices_body(content), "application/json", 0});
}

// Gives two chunks more than there are deltas: an opening one with the role and empty content, and
// a closing one. Two deltas make four chunks.
std::vector<QByteArray> FakeChatServer::event_chunks(const QStringList& deltas) {
    std::vector<QByteArray> chunks;
    chunks.push_back(R"(data: {"id":"chatcmpl-fake","choices":[{"index":0,"delta":{"role":"assistant","content":""},"finish_reason":null}]})"
                     "\n\n");
    for (const QString& delta : deltas) {
        const Json event = {{"id", "chatcmpl-fake"},
                            {"object", "chat.completion.chunk"},
                            {"choices", Json::array({{{"index", 0},
                                                      {"delta", {{"content", to_std(delta)}}},
                                                      {"finish_reason", nullptr}}})}};
        // The blank line ends a server-sent event; without it a client would join this event to
        // the next.
        chunks.push_back("data: " + QByteArray::fromStdString(event.dump()) + "\n\n");
    }
    // The last chunk carries two events, the finish reason and the [DONE] marker, so a gate
    // releases both together.
    chunks.push_back(R"(data: {"id":"chatcmpl-fake","choices":[{"index":0,"delta":{},"finish_reason":"stop"}]})"
                     "\n\ndata: [DONE]\n\n");
    return chunks;
}

std::vector<QByteArray> FakeChatServer::cut(const QByteArray& body, const std::vector<qsizetype>& offsets) {
    std::vector<QByteArray> chunks;
    qsizetype at = 0;
    for (qsizetype offset : offsets) {
        // Skips offsets that would make an empty piece or go backwards, so they should be
        // ascending. For a 10-byte body, {3, 3, 7, 12} cuts at 3 and 7 and gives pieces of 3, 4
        // and 3 bytes.
        if (offset <= at || offset >= body.size()) continue;
        chunks.push_back(body.mid(at, offset - at));
        at = offset;
    }
    // The rest is added even when nothing was cut, so joined() restores the body exactly; an empty
    // body gives one empty chunk.
    chunks.push_back(body.mid(at));
    return chunks;
}

QByteArray FakeChatServer::joined(const std::vector<QByteArray>& chunks) {
    QByteArray all;
    for (const QByteArray& c : chunks) all += c;
    return all;
}

void FakeChatServer::reply_stream(std::vector<QByteArray> chunks, std::shared_ptr<ChunkGate> gate,
                                  int first_delay_ms, int chunk_interval_ms, bool drop_after_chunks) {
    // The body stays empty because the server sends the chunks in its place. With no chunks the
    // reply is an ordinary one with an empty body, and the gate, interval and drop settings go
    // unused.
    ScriptedReply reply{200, {}, "text/event-stream", first_delay_ms};
    reply.chunks = std::move(chunks);
    reply.gate = std::move(gate);
    reply.chunk_interval_ms = chunk_interval_ms;
    reply.drop_after_chunks = drop_after_chunks;
    enqueue(kPath, std::move(reply));
}

DeepSeekService chat_client_of(const FakeChatServer& server, const QString& key, RecordingSleeper& sleeper,
                               int timeout_ms) {
    return DeepSeekService(key, make_curl_http_client(),
                           ChatEndpoint{server.base_url(), QStringLiteral("deepseek-chat"), timeout_ms},
                           sleeper.sleeper());
}

Json FakeChatServer::last_request_json() const {
    const auto all = chat_requests();
    // Calling back() on an empty vector is undefined, so a missing request has to end here.
    if (all.empty()) throw Error(QStringLiteral("no chat request was received"));
    return parse_json(all.back().body);
}

}  // namespace tessomir::test
