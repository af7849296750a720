// SPDX-License-Identifier: GPL-3.0-or-later
// The chat-completions client: request body, one attempt, and the retry wrapper around it.
#include "services/deepseek_service.h"

#include "core/error.h"
#include "core/json.h"
#include "core/qt_strings.h"
#include "services/chat_stream_parser.h"

#include <QRandomGenerator>

namespace tessomir {
namespace {

// Turns chat messages into a JSON request, posts it and returns the text of the answer. The body
// is serialised once per call, so repeated attempts send the same bytes; chat and chat_stream wrap
// their attempts in retry_with_backoff, chat_once makes a single one. An attempt runs in a fixed
// order: pause, key check, post, status check, reading the reply. A failure leaves as an
// exception, and progress is kept in locals, so attempts share only the settings made at
// construction.
const QString kChatPath = QStringLiteral("/v1/chat/completions");
const QString kRateLimited = QStringLiteral("Rate limited");
constexpr double kPauseMin = 0.3;
constexpr double kPauseMax = 1.0;

QString reason_phrase(long status) {
    switch (status) {
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 402: return QStringLiteral("Payment Required");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 405: return QStringLiteral("Method Not Allowed");
    case 408: return QStringLiteral("Request Timeout");
    case 413: return QStringLiteral("Payload Too Large");
    case 422: return QStringLiteral("Unprocessable Entity");
    case 500: return QStringLiteral("Internal Server Error");
    case 502: return QStringLiteral("Bad Gateway");
    case 503: return QStringLiteral("Service Unavailable");
    case 504: return QStringLiteral("Gateway Timeout");
    default: return QStringLiteral("Unknown");
    }
}

// A key with a line break or other control character would smuggle extra header lines.
bool usable_in_header(const QString& key) {
    for (QChar c : key)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    return true;
}

}  // namespace

// The header declares authorization_ before api_key_, and members are initialised in that order,
// so the key is read before it is moved away. An empty sleeper becomes real_sleep because
// attempt_request calls it unchecked.
DeepSeekService::DeepSeekService(QString api_key, std::shared_ptr<HttpClient> http,
                                 ChatEndpoint endpoint, Sleeper sleeper)
    : authorization_("Bearer " + api_key.toUtf8()),
      api_key_(std::move(api_key)),
      http_(std::move(http)),
      endpoint_(std::move(endpoint)),
      sleeper_(sleeper ? std::move(sleeper) : Sleeper(real_sleep)) {}

namespace {

QByteArray chat_body(const QString& model, const std::vector<ChatMessage>& messages, double temperature,
                     int max_tokens, bool stream) {
    // Starting from an array keeps an empty message list as [] instead of null.
    Json wire_messages = Json::array();
    for (const ChatMessage& m : messages)
        wire_messages.push_back({{"role", to_std(m.role)}, {"content", to_std(m.content)}});
    Json body;
    body["model"] = to_std(model);
    body["messages"] = std::move(wire_messages);
    body["temperature"] = temperature;
    body["max_tokens"] = max_tokens;
    body["stream"] = stream;
    return QByteArray::fromStdString(body.dump());
}

}  // namespace

QString DeepSeekService::chat(const std::vector<ChatMessage>& messages, double temperature,
                              int max_tokens, bool stream) const {
    const QByteArray bytes = chat_body(endpoint_.model, messages, temperature, max_tokens, stream);
    return retry_with_backoff(QStringLiteral("chat"), [&] { return one_attempt(bytes); }, sleeper_);
}

QString DeepSeekService::chat_once(const std::vector<ChatMessage>& messages, int max_tokens) const {
    return one_attempt(chat_body(endpoint_.model, messages, 0.9, max_tokens, false));
}

HttpRequest DeepSeekService::attempt_request(const QByteArray& body) const {
    // The first attempt pauses too; a random value of 0.5 gives 0.3 + 0.7 * 0.5 = 0.65 s.
    sleeper_(kPauseMin + (kPauseMax - kPauseMin) * QRandomGenerator::global()->generateDouble());
    if (!usable_in_header(api_key_))
        throw Error(QStringLiteral("API Key 含有无效字符（换行或控制字符）"));

    HttpRequest request;
    request.url = endpoint_.base_url + kChatPath;
    request.headers = {{"Authorization", authorization_}, {"Content-Type", "application/json"}};
    request.body = body;
    request.timeout_ms = endpoint_.timeout_ms;
    return request;
}

void DeepSeekService::check_status(long status, const QString& url) const {
    // 429 lies inside the range below, so it is caught first to keep its own message. The arg call
    // with several values substitutes in one pass, so a %20 in the URL is not taken for a
    // placeholder.
    if (status == 429) throw Error(kRateLimited);
    if (status >= 400 && status < 600)
        throw Error(QStringLiteral("%1 %2 Error: %3 for url: %4")
                        .arg(QString::number(status),
                             status < 500 ? QStringLiteral("Client") : QStringLiteral("Server"),
                             reason_phrase(status), url));
}

namespace {

QString first_choice_content(const QByteArray& body) {
    const Json reply = parse_json(body);
    const Json* content = nullptr;
    // Each level is checked before it is indexed, since reading a missing key of a const Json is
    // undefined. A null content ends in the same error as an empty choices array.
    if (reply.is_object() && reply.contains("choices") && reply["choices"].is_array() &&
        !reply["choices"].empty()) {
        const Json& first = reply["choices"][0];
        if (first.is_object() && first.contains("message") && first["message"].is_object() &&
            first["message"].contains("content"))
            content = &first["message"]["content"];
    }
    if (!content || !content->is_string())
        throw Error(QStringLiteral("回复中没有 choices[0].message.content"));
    return json_text(*content);
}

// How many bytes, after leading white space, tell an event stream from a JSON reply when the
// reply names no content type ("data:" and "event:" are the longest fields looked for).
constexpr qsizetype kSniffBytes = 6;

}  // namespace

QString DeepSeekService::one_attempt(const QByteArray& body) const {
    const HttpRequest request = attempt_request(body);
    const HttpResponse response = http_->post(request);
    check_status(response.status, request.url);
    return first_choice_content(response.body);
}

QString DeepSeekService::chat_stream(const std::vector<ChatMessage>& messages, const ChatStreamEvents& events,
                                     double temperature, int max_tokens) const {
    const QByteArray bytes = chat_body(endpoint_.model, messages, temperature, max_tokens, true);
    return retry_with_backoff(QStringLiteral("chat"), [&] { return one_stream_attempt(bytes, events); }, sleeper_);
}

QString DeepSeekService::one_stream_attempt(const QByteArray& body, const ChatStreamEvents& events) const {
    HttpRequest request = attempt_request(body);
    // With the default of 30000 ms an answer may stream for minutes, provided no gap between bytes
    // lasts 30 s.
    request.stall_timeout_ms = endpoint_.timeout_ms;

    enum class Kind { Undecided, Events, Whole, Refused };
    Kind kind = Kind::Undecided;
    QByteArray held;   // a whole reply, an error body, or the first bytes while undecided
    ChatStreamParser parser;
    bool handed_out = false;
    auto hand_out = [&](const QStringList& deltas) {
        for (const QString& delta : deltas) {
            // Set before the callback, so that an on_delta that throws still leads to on_discard.
            handed_out = true;
            if (events.on_delta) events.on_delta(delta);
        }
    };
    try {
        const HttpResponse head = http_->post_streaming(request, [&](const HttpResponse& h, QByteArrayView piece) {
            if (kind == Kind::Undecided) {
                // This branch does not return: the piece falls through to the append at the end,
                // which keeps it. The other branch has already stored the piece and must return,
                // or it would be taken twice.
                if (h.status >= 400) {
                    kind = Kind::Refused;
                } else {
                    held.append(piece.data(), piece.size());
                    const QByteArrayView first = QByteArrayView(held).trimmed();
                    // Without a content type, "dat" is too short to judge and waits; a following
                    // "a: {" makes seven bytes and settles the kind.
                    if (h.content_type.isEmpty() && first.size() < kSniffBytes) return;
                    kind = is_event_stream(h.content_type, first) ? Kind::Events : Kind::Whole;
                    if (kind == Kind::Events) {
                        hand_out(parser.feed(held));
                        // Emptied because the parser has these bytes; otherwise the feed after the
                        // transfer would hand them out again.
                        held.clear();
                    }
                    return;
                }
            }
            if (kind == Kind::Events) {
                hand_out(parser.feed(piece));
            } else {
                held.append(piece.data(), piece.size());
            }
        });
        check_status(head.status, request.url);
        // A reply that ended before the sniff limit, or had no body, is judged on what did arrive.
        // If it counts as events, its bytes are still in held and are fed below.
        if (kind == Kind::Undecided)
            kind = is_event_stream(head.content_type, QByteArrayView(held).trimmed()) ? Kind::Events : Kind::Whole;
        if (kind == Kind::Whole) return first_choice_content(held);
        if (!held.isEmpty()) hand_out(parser.feed(held));
        hand_out(parser.finish());
        return parser.text();
    } catch (...) {
        // An attempt that fails before its first delta is retried without the listener noticing.
        // The rethrow passes the original failure to retry_with_backoff, whose next attempt has a
        // new parser and an empty buffer.
        if (handed_out && events.on_discard) events.on_discard();
        throw;
    }
}

}  // namespace tessomir
