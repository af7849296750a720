// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The client of the chat-completions service. Every language-model request goes through
// chat(); the structured requests (summary, analysis, profile extraction) are built on it.
#include "core/json_fwd.h"
#include "services/http_client.h"
#include "services/retry.h"  // Sleeper, real_sleep

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tessomir {

struct ChatMessage {
    QString role;      // "system", "user" or "assistant"
    QString content;
    bool operator==(const ChatMessage&) const = default;
};

struct ChatEndpoint {
    QString base_url = QStringLiteral("https://api.deepseek.com");
    QString model = QStringLiteral("deepseek-chat");
    int timeout_ms = 30000;  // per attempt
};

// What a streamed chat call reports while it runs, on the calling (worker) thread.
struct ChatStreamEvents {
    // The next piece of the answer's text, as soon as it has arrived.
    std::function<void(const QString& delta)> on_delta;
    // The attempt that handed out text failed: that text is not the answer (the retry, if
    // any, starts from nothing).
    std::function<void()> on_discard;
};

class DeepSeekService {
public:
    DeepSeekService(QString api_key, std::shared_ptr<HttpClient> http, ChatEndpoint endpoint = {},
                    Sleeper sleeper = real_sleep);

    // Up to three attempts, each after a 0.3-1.0 s pause; returns the first choice's content
    // or throws the last failure ("Rate limited" for 429). Safe to call from any thread.
    QString chat(const std::vector<ChatMessage>& messages, double temperature = 0.9,
                 int max_tokens = 2048, bool stream = false) const;

    // chat() with "stream": true: the same request, the answer read as server-sent events and
    // handed to `events` piece by piece; returns the whole text. The retry policy is chat()'s.
    // An endpoint that answers with a whole JSON reply is read as chat() reads it.
    QString chat_stream(const std::vector<ChatMessage>& messages, const ChatStreamEvents& events,
                        double temperature = 0.9, int max_tokens = 2048) const;

    // One attempt with its pause, without the retry policy: the settings dialog's connection
    // test. Returns the content or throws the failure, like chat().
    QString chat_once(const std::vector<ChatMessage>& messages, int max_tokens) const;

    // Drafts a client profile mapping from a material text (the material upload).
    // Defined in services/client_info_extraction.cpp.
    Json extract_client_info(const QString& material_text) const;

    // Summary of a round and the client's state after it, from the round records (mappings
    // with "speaker" and "content"). Never throws: failures give "摘要生成失败。" and the
    // default state. The state is an ordered mapping belief_intensity, defense_level,
    // insight_gained (see services/summary_parser.h).
    std::pair<QString, Json> generate_session_summary(const std::vector<Json>& round_records) const;

    // The supervisor's analysis of one counsellor utterance (an AnalysisResult mapping, or
    // whatever JSON value the model wrote). role "client" asks for technique/goal/suggestion,
    // anything else for technique/highlight/weakness/suggestion. Never throws: failures give
    // the request-failure mapping (services/analysis_request.h).
    Json analyze_counselor_message(const QString& utterance, const QStringList& context_lines,
                                   const QString& therapy,
                                   const QString& role = QStringLiteral("counselor")) const;

private:
    QString one_attempt(const QByteArray& body) const;
    QString one_stream_attempt(const QByteArray& body, const ChatStreamEvents& events) const;
    // The pause, the key check and the request of one attempt.
    HttpRequest attempt_request(const QByteArray& body) const;
    void check_status(long status, const QString& url) const;

    QByteArray authorization_;  // "Bearer {key}", fixed at construction
    QString api_key_;
    std::shared_ptr<HttpClient> http_;
    ChatEndpoint endpoint_;
    Sleeper sleeper_;
};

}  // namespace tessomir
