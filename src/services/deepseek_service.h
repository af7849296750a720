#pragma once
// The client of the chat-completions service. Every language-model request goes through
// chat(); the structured requests (summary, analysis, profile extraction) are built on it.
#include "core/json_io.h"
#include "services/http_client.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tessomir {

struct ChatMessage {
    QString role;      // "system", "user" or "assistant"
    QString content;
    bool operator==(const ChatMessage&) const = default;
};

// Blocks the calling thread for the given seconds. Tests pass one that records and returns.
using Sleeper = std::function<void(double seconds)>;
void real_sleep(double seconds);

struct ChatEndpoint {
    QString base_url = QStringLiteral("https://api.deepseek.com");
    QString model = QStringLiteral("deepseek-chat");
};

class DeepSeekService {
public:
    DeepSeekService(QString api_key, std::shared_ptr<HttpClient> http, ChatEndpoint endpoint = {},
                    Sleeper sleeper = real_sleep);

    // Up to three attempts, each after a 0.3-1.0 s pause; returns the first choice's content
    // or throws the last failure ("Rate limited" for 429). Safe to call from any thread.
    QString chat(const std::vector<ChatMessage>& messages, double temperature = 0.9,
                 int max_tokens = 2048, bool stream = false) const;

    // Drafts a client profile mapping from a material text (the material upload).
    // Defined in services/client_info_extraction.cpp.
    Json extract_client_info(const QString& material_text) const;

private:
    QString one_attempt(const QByteArray& body) const;

    QString api_key_;
    std::shared_ptr<HttpClient> http_;
    ChatEndpoint endpoint_;
    Sleeper sleeper_;
};

}  // namespace tessomir
