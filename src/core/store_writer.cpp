#include "core/store_writer.h"

#include <charconv>
#include <cstring>

namespace tessomir {
namespace {

// Appends into one buffer; the estimate up front makes growth rare. Pages reserved but never
// written cost no memory.
class PrettyWriter {
public:
    explicit PrettyWriter(size_t estimate) { buffer_.resize(static_cast<qsizetype>(estimate + 64)); }

    QByteArray finish() {
        buffer_.resize(static_cast<qsizetype>(pos_));
        return std::move(buffer_);
    }

    void raw(const char* text, size_t size) {
        char* out = room(size);
        std::memcpy(out, text, size);
        pos_ += size;
    }
    template <size_t N>
    void literal(const char (&text)[N]) { raw(text, N - 1); }

    void newline(int level) {
        const size_t spaces = static_cast<size_t>(level) * 2;
        char* out = room(spaces + 1);
        out[0] = '\n';
        std::memset(out + 1, ' ', spaces);
        pos_ += spaces + 1;
    }

    // A member key on its own line at `level`; keys are plain ASCII names.
    template <size_t N>
    void key(int level, const char (&name)[N], bool first) {
        if (!first) {
            literal(",");
        }
        newline(level);
        literal("\"");
        raw(name, N - 1);
        literal("\": ");
    }

    void integer(int value) {
        char* out = room(16);
        pos_ += static_cast<size_t>(std::to_chars(out, out + 16, value).ptr - out);
    }

    // UTF-16 to UTF-8 with the escapes of the generic writer: '"', '\\', the short forms of
    // \b \t \n \f \r and \u00XX for the other control characters; a lone surrogate becomes
    // '?' as in QString::toUtf8.
    void text(const QString& value) {
        const auto* in = reinterpret_cast<const char16_t*>(value.utf16());
        const size_t size = static_cast<size_t>(value.size());
        char* const start = room(size * 6 + 2);
        char* out = start;
        *out++ = '"';
        for (size_t i = 0; i < size; ++i) {
            const char16_t c = in[i];
            if (c < 0x80) {
                if (c >= 0x20 && c != '"' && c != '\\') {
                    *out++ = static_cast<char>(c);
                    continue;
                }
                *out++ = '\\';
                switch (c) {
                case '"': *out++ = '"'; break;
                case '\\': *out++ = '\\'; break;
                case '\b': *out++ = 'b'; break;
                case '\t': *out++ = 't'; break;
                case '\n': *out++ = 'n'; break;
                case '\f': *out++ = 'f'; break;
                case '\r': *out++ = 'r'; break;
                default: {
                    static const char hex[] = "0123456789abcdef";
                    *out++ = 'u';
                    *out++ = '0';
                    *out++ = '0';
                    *out++ = hex[c >> 4];
                    *out++ = hex[c & 0xF];
                }
                }
            } else if (c < 0x800) {
                *out++ = static_cast<char>(0xC0 | (c >> 6));
                *out++ = static_cast<char>(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                if (c <= 0xDBFF && i + 1 < size && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
                    const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                                        (static_cast<char32_t>(in[i + 1]) - 0xDC00);
                    ++i;
                    *out++ = static_cast<char>(0xF0 | (cp >> 18));
                    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
                } else {
                    *out++ = '?';
                }
            } else {
                *out++ = static_cast<char>(0xE0 | (c >> 12));
                *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                *out++ = static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        *out++ = '"';
        pos_ += static_cast<size_t>(out - start);
    }

    // An open mapping (or any value) through the generic pretty writer, re-indented to sit at
    // `level`: every line break of its output is structural, since strings escape theirs.
    void generic(const Json& value, int level) {
        if (value.is_null()) {
            literal("null");
            return;
        }
        const std::string dumped = dump_pretty(value);
        size_t from = 0;
        for (size_t at = dumped.find('\n'); at != std::string::npos; at = dumped.find('\n', from)) {
            raw(dumped.data() + from, at - from);
            newline(level);
            from = at + 1;
        }
        raw(dumped.data() + from, dumped.size() - from);
    }

    template <typename Item, typename Each>
    void array(const std::vector<Item>& items, int level, Each&& each) {
        if (items.empty()) {
            literal("[]");
            return;
        }
        literal("[");
        bool first = true;
        for (const auto& item : items) {
            if (!first) {
                literal(",");
            }
            first = false;
            newline(level + 1);
            each(item, level + 1);
        }
        newline(level);
        literal("]");
    }

private:
    char* room(size_t size) {
        if (pos_ + size > static_cast<size_t>(buffer_.size())) {
            buffer_.resize(static_cast<qsizetype>(std::max(pos_ + size, static_cast<size_t>(buffer_.size()) * 2)));
        }
        return buffer_.data() + pos_;
    }

    QByteArray buffer_;
    size_t pos_ = 0;
};

size_t text_estimate(const QString& text) {
    return static_cast<size_t>(text.size()) * 3 + 2;
}

size_t session_estimate(const Session& session) {
    size_t bytes = 256 + text_estimate(session.timestamp) + text_estimate(session.summary);
    for (const auto& m : session.messages) {
        bytes += 160 + text_estimate(m.speaker) + text_estimate(m.content) + text_estimate(m.timestamp);
    }
    return bytes;
}

size_t profile_estimate(const ClientProfile& p) {
    size_t bytes = 512 + text_estimate(p.name) + text_estimate(p.gender) + text_estimate(p.personality_traits) +
                   text_estimate(p.emotion_state) + text_estimate(p.speaking_style) + text_estimate(p.common_actions);
    for (const auto& s : p.sessions) {
        bytes += session_estimate(s);
    }
    return bytes;
}

void write_message(PrettyWriter& w, const SessionMessage& m, int level) {
    w.literal("{");
    w.key(level + 1, "speaker", true);
    w.text(m.speaker);
    w.key(level + 1, "content", false);
    w.text(m.content);
    w.key(level + 1, "analysis", false);
    w.generic(m.analysis, level + 1);
    w.key(level + 1, "timestamp", false);
    w.text(m.timestamp);
    w.newline(level);
    w.literal("}");
}

void write_session(PrettyWriter& w, const Session& s, int level) {
    w.literal("{");
    w.key(level + 1, "round", true);
    w.integer(s.round);
    w.key(level + 1, "timestamp", false);
    w.text(s.timestamp);
    w.key(level + 1, "messages", false);
    w.array(s.messages, level + 1, [&](const SessionMessage& m, int at) { write_message(w, m, at); });
    w.key(level + 1, "summary", false);
    w.text(s.summary);
    w.key(level + 1, "state_after", false);
    w.generic(s.state_after, level + 1);
    w.newline(level);
    w.literal("}");
}

void write_profile(PrettyWriter& w, const ClientProfile& p, int level) {
    const int in = level + 1;
    w.literal("{");
    w.key(in, "name", true);
    w.text(p.name);
    w.key(in, "age", false);
    w.integer(p.age);
    w.key(in, "gender", false);
    w.text(p.gender);
    w.key(in, "personality_traits", false);
    w.text(p.personality_traits);
    w.key(in, "emotion_state", false);
    w.text(p.emotion_state);
    w.key(in, "speaking_style", false);
    w.text(p.speaking_style);
    w.key(in, "common_actions", false);
    w.text(p.common_actions);
    w.key(in, "scale_scores", false);
    if (p.scale_scores.is_null()) {
        w.literal("{}");
    } else {
        w.generic(p.scale_scores, in);
    }
    w.key(in, "sessions", false);
    w.array(p.sessions, in, [&](const Session& s, int at) { write_session(w, s, at); });
    w.key(in, "belief_intensity", false);
    w.integer(p.belief_intensity);
    w.key(in, "defense_level", false);
    w.integer(p.defense_level);
    w.key(in, "insight_count", false);
    w.integer(p.insight_count);
    w.newline(level);
    w.literal("}");
}

}  // namespace

QByteArray write_client_profiles(const std::vector<std::shared_ptr<ClientProfile>>& profiles) {
    size_t estimate = 8;
    for (const auto& p : profiles) {
        estimate += profile_estimate(*p);
    }
    PrettyWriter w(estimate);
    w.array(profiles, 0, [&](const std::shared_ptr<ClientProfile>& p, int at) { write_profile(w, *p, at); });
    return w.finish();
}

QByteArray write_sessions(const std::vector<std::shared_ptr<Session>>& sessions) {
    size_t estimate = 8;
    for (const auto& s : sessions) {
        estimate += session_estimate(*s);
    }
    PrettyWriter w(estimate);
    w.array(sessions, 0, [&](const std::shared_ptr<Session>& s, int at) { write_session(w, *s, at); });
    return w.finish();
}

}  // namespace tessomir
