#include "core/store_reader.h"

#include "core/error.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <simdjson.h>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tessomir {
namespace {

namespace od = simdjson::ondemand;

// A failure of the JSON itself (syntax, encoding, nesting), as opposed to a member rule.
struct ParseFailure : Error {
    using Error::Error;
};

// A member that appears twice: the generic tree keeps the last value at the first position and
// a wrong-typed first value is never seen. Rare enough to hand the document to that tree.
struct DuplicateMember {};

void check(simdjson::error_code code) {
    if (code == simdjson::DEPTH_ERROR) {
        throw ParseFailure(json_too_deep_text());   // the same words as every other reader
    }
    if (code != simdjson::SUCCESS) {
        throw ParseFailure(QString::fromUtf8(simdjson::error_message(code)));
    }
}

od::json_type type_of(od::value& value) {
    od::json_type type = od::json_type::null;
    check(value.type().get(type));
    return type;
}

void require_null(od::value& value) {
    bool is_null = false;
    check(value.is_null().get(is_null));
    if (!is_null) {
        check(simdjson::N_ATOM_ERROR);
    }
}

// Numbers go through the generic parser on their own token, so integer/float classes,
// overflow and the saturation rule are exactly those of the tree.
Json number_value(od::value& value) {
    const std::string_view token = value.raw_json_token();
    try {
        return Json::parse(token.begin(), token.end());
    } catch (const Json::exception&) {
        throw ParseFailure(QStringLiteral("无效的数字 %1").arg(QString::fromUtf8(token.data(), static_cast<qsizetype>(token.size())).trimmed()));
    }
}

// The text of a string value. Without escapes it is the bytes between the quotes in the input
// itself (already checked for UTF-8 and control characters before any value is read), so the
// 58 MB of message texts are not copied into the parser's buffer first.
std::string_view string_view_of(od::value& value) {
    const std::string_view token = value.raw_json_token();
    const size_t close = token.find_last_of('"');
    if (close != std::string_view::npos && close > 0) {
        const std::string_view inner = token.substr(1, close - 1);
        if (inner.find('\\') == std::string_view::npos) {
            return inner;
        }
    }
    std::string_view text;
    check(value.get_string().get(text));
    return text;
}

QString qstring_of(std::string_view text) {
    QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // fromUtf8 reserves one unit per byte: three times what Chinese text needs. Shrinking in
    // place gives the store's texts back two thirds of their memory.
    if (out.capacity() - out.size() > 8) {
        out.squeeze();
    }
    return out;
}

// Any JSON value as a generic tree; every token is read, so nothing skipped goes unchecked.
Json generic_value(od::value& value, int depth) {
    switch (type_of(value)) {
    case od::json_type::array: {
        if (depth >= kStoreMaxDepth) {
            check(simdjson::DEPTH_ERROR);
        }
        od::array array;
        check(value.get_array().get(array));
        Json out = Json::array();
        for (auto element : array) {
            od::value item;
            check(std::move(element).get(item));
            out.push_back(generic_value(item, depth + 1));
        }
        return out;
    }
    case od::json_type::object: {
        if (depth >= kStoreMaxDepth) {
            check(simdjson::DEPTH_ERROR);
        }
        od::object object;
        check(value.get_object().get(object));
        Json out = Json::object();
        for (auto member : object) {
            od::field field;
            check(std::move(member).get(field));
            std::string_view key;
            check(field.unescaped_key().get(key));
            std::string name(key);
            // operator[] keeps a repeated key at its first position with the last value, as the tree does.
            out[std::move(name)] = generic_value(field.value(), depth + 1);
        }
        return out;
    }
    case od::json_type::number:
        return number_value(value);
    case od::json_type::string:
        return Json(std::string(string_view_of(value)));
    case od::json_type::boolean: {
        bool flag = false;
        check(value.get_bool().get(flag));
        return Json(flag);
    }
    case od::json_type::null:
        require_null(value);
        return Json(nullptr);
    }
    check(simdjson::INCORRECT_TYPE);
    return Json();
}

QString text_member(od::value& value, const char* key) {
    if (type_of(value) != od::json_type::string) {
        throw member_rules::not_text(key);
    }
    return qstring_of(string_view_of(value));
}

int number_member(od::value& value, const char* key) {
    if (type_of(value) != od::json_type::number) {
        throw member_rules::not_number(key);
    }
    return member_rules::saturated_int(number_value(value));
}

// Object member `value` that must be an object; `depth` is the level of that object.
Json object_member(od::value& value, const char* what, int depth) {
    if (type_of(value) != od::json_type::object) {
        throw member_rules::not_object(what);
    }
    return generic_value(value, depth);
}

bool take_null(od::value& value) {
    if (type_of(value) != od::json_type::null) {
        return false;
    }
    require_null(value);
    return true;
}

// Marks member `bit` as seen; a second sighting hands the document to the tree.
void first_sighting(unsigned& seen, unsigned bit) {
    if (seen & bit) {
        throw DuplicateMember{};
    }
    seen |= bit;
}

template <typename Each>
void for_each_element(od::value& value, const char* key, int depth, Each&& each) {
    if (type_of(value) != od::json_type::array) {
        throw member_rules::not_array(key);
    }
    if (depth >= kStoreMaxDepth) {
        check(simdjson::DEPTH_ERROR);
    }
    od::array array;
    check(value.get_array().get(array));
    for (auto element : array) {
        od::value item;
        check(std::move(element).get(item));
        each(item);
    }
}

template <typename Each>
void for_each_member(od::value& value, const char* what, int depth, Each&& each) {
    if (type_of(value) != od::json_type::object) {
        throw member_rules::not_object(what);
    }
    if (depth >= kStoreMaxDepth) {
        check(simdjson::DEPTH_ERROR);
    }
    od::object object;
    check(value.get_object().get(object));
    for (auto member : object) {
        od::field field;
        check(std::move(member).get(field));
        std::string_view key;
        check(field.unescaped_key().get(key));
        od::value& item = field.value();
        each(key, item);
    }
}

// `depth` is the nesting level of the record's own object (the top-level array is 0).
// The speaker is one of two words in nearly every message: the last two seen are kept and a
// repeat shares their text instead of allocating its own.
struct SpeakerCache {
    QString words[2];
    std::string bytes[2];
    int next = 0;

    QString take(od::value& value) {
        if (type_of(value) != od::json_type::string) {
            throw member_rules::not_text("speaker");
        }
        const std::string_view text = string_view_of(value);
        for (int i = 0; i < 2; ++i) {
            if (!words[i].isNull() && bytes[i] == text) {
                return words[i];
            }
        }
        const int slot = next;
        next ^= 1;
        bytes[slot] = std::string(text);
        words[slot] = qstring_of(text);
        return words[slot];
    }
};

SessionMessage read_message(od::value& value, int depth, SpeakerCache& speakers) {
    QString speaker;
    QString content;
    Json analysis;
    QString timestamp;
    unsigned seen = 0;
    for_each_member(value, "消息", depth, [&](std::string_view key, od::value& item) {
        if (key == "speaker") {
            first_sighting(seen, 1);
            speaker = speakers.take(item);
        } else if (key == "content") {
            first_sighting(seen, 2);
            content = text_member(item, "content");
        } else if (key == "analysis") {
            first_sighting(seen, 4);
            analysis = generic_value(item, depth + 1);
        } else if (key == "timestamp") {
            first_sighting(seen, 8);
            if (!take_null(item)) {
                timestamp = text_member(item, "timestamp");
            }
        } else {
            throw member_rules::unknown_member("消息", qstring_of(key));
        }
    });
    if (!(seen & 1)) {
        throw member_rules::missing_member("speaker");
    }
    if (!(seen & 2)) {
        throw member_rules::missing_member("content");
    }
    return SessionMessage(std::move(speaker), std::move(content), std::move(analysis), std::move(timestamp));
}

Session read_session(od::value& value, int depth, SpeakerCache& speakers) {
    int round = 1;
    QString timestamp;
    std::vector<SessionMessage> messages;
    QString summary;
    Json state_after = Json::object();
    unsigned seen = 0;
    // null counts as missing: absent values are written as null. Other members are ignored,
    // but read in full so that a malformed one still fails the load.
    for_each_member(value, "咨询记录", depth, [&](std::string_view key, od::value& item) {
        if (key == "round") {
            first_sighting(seen, 1);
            if (!take_null(item)) {
                round = number_member(item, "round");
            }
        } else if (key == "timestamp") {
            first_sighting(seen, 2);
            if (!take_null(item)) {
                timestamp = text_member(item, "timestamp");
            }
        } else if (key == "messages") {
            first_sighting(seen, 4);
            if (!take_null(item)) {
                for_each_element(item, "messages", depth + 1, [&](od::value& element) {
                    messages.push_back(read_message(element, depth + 2, speakers));
                });
            }
        } else if (key == "summary") {
            first_sighting(seen, 8);
            if (!take_null(item)) {
                summary = text_member(item, "summary");
            }
        } else if (key == "state_after") {
            first_sighting(seen, 16);
            if (!take_null(item)) {
                state_after = object_member(item, "成员 \"state_after\" ", depth + 1);
            }
        } else {
            generic_value(item, depth + 1);
        }
    });
    return Session(round, std::move(timestamp), std::move(messages), std::move(summary), std::move(state_after));
}

ClientProfile read_profile(od::value& value, int depth, SpeakerCache& speakers) {
    ClientProfile p;
    unsigned seen = 0;
    for_each_member(value, "来访者档案", depth, [&](std::string_view key, od::value& item) {
        if (key == "name") {
            first_sighting(seen, 1u << 0);
            p.name = text_member(item, "name");
        } else if (key == "age") {
            first_sighting(seen, 1u << 1);
            p.age = number_member(item, "age");
        } else if (key == "gender") {
            first_sighting(seen, 1u << 2);
            p.gender = text_member(item, "gender");
        } else if (key == "personality_traits") {
            first_sighting(seen, 1u << 3);
            p.personality_traits = text_member(item, "personality_traits");
        } else if (key == "emotion_state") {
            first_sighting(seen, 1u << 4);
            p.emotion_state = text_member(item, "emotion_state");
        } else if (key == "speaking_style") {
            first_sighting(seen, 1u << 5);
            p.speaking_style = text_member(item, "speaking_style");
        } else if (key == "common_actions") {
            first_sighting(seen, 1u << 6);
            p.common_actions = text_member(item, "common_actions");
        } else if (key == "scale_scores") {
            first_sighting(seen, 1u << 7);
            p.scale_scores = object_member(item, "成员 \"scale_scores\" ", depth + 1);
        } else if (key == "sessions") {
            first_sighting(seen, 1u << 8);
            for_each_element(item, "sessions", depth + 1, [&](od::value& element) {
                p.sessions.push_back(read_session(element, depth + 2, speakers));
            });
        } else if (key == "belief_intensity") {
            first_sighting(seen, 1u << 9);
            p.belief_intensity = number_member(item, "belief_intensity");
        } else if (key == "defense_level") {
            first_sighting(seen, 1u << 10);
            p.defense_level = number_member(item, "defense_level");
        } else if (key == "insight_count") {
            first_sighting(seen, 1u << 11);
            p.insight_count = number_member(item, "insight_count");
        } else {
            throw member_rules::unknown_member("来访者档案", qstring_of(key));
        }
    });
    return ClientProfile::constructed(std::move(p));
}

// The tree reader, for documents with a repeated member: the tree keeps a member's last value,
// so a first value of the wrong type is never checked. Nested no deeper than the typed reader.
template <typename Record>
std::vector<std::shared_ptr<Record>> read_with_tree(const char* data, size_t size) {
    Json document;
    try {
        // depth counts the containers around the one that starts.
        document = Json::parse(data, data + size, [](int depth, Json::parse_event_t event, Json&) {
            const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
            if (opens && depth >= kStoreMaxDepth) {
                throw ParseFailure(json_too_deep_text());
            }
            return true;
        });
    } catch (const Json::exception& e) {
        throw Error(QString::fromUtf8(e.what()));
    }
    if (!document.is_array()) {
        throw Error(QStringLiteral("顶层应为 JSON 数组"));
    }
    std::vector<std::shared_ptr<Record>> records;
    records.reserve(document.size());
    for (const auto& element : document) {
        records.push_back(std::make_shared<Record>(Record::from_dict(element)));
    }
    return records;
}

template <typename Record, typename ReadOne>
std::vector<std::shared_ptr<Record>> read_document(const char* data, size_t size, size_t capacity, ReadOne read_one) {
    // As the tree reader reads: a UTF-8 byte order mark at the start is skipped, and the first
    // NUL byte ends the input (inside a string it is an error either way).
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        data += 3;
        size -= 3;
        capacity -= 3;
    }
    if (const void* nul = std::memchr(data, 0, size)) {
        size = static_cast<size_t>(static_cast<const char*>(nul) - data);
    }
    simdjson::padded_string copy;
    simdjson::padded_string_view input;
    if (capacity >= size + simdjson::SIMDJSON_PADDING) {
        input = simdjson::padded_string_view(data, size, capacity);
    } else {
        copy = simdjson::padded_string(data, size);
        input = copy;
    }
    try {
        od::parser parser;
        check(parser.allocate(std::max<size_t>(size, 64), kStoreMaxDepth + 1));
        od::document document;
        check(parser.iterate(input).get(document));
        od::json_type top = od::json_type::null;
        check(document.type().get(top));
        if (top != od::json_type::array) {
            throw Error(QStringLiteral("顶层应为 JSON 数组"));
        }
        std::vector<std::shared_ptr<Record>> records;
        od::array array;
        check(document.get_array().get(array));
        for (auto element : array) {
            od::value item;
            check(std::move(element).get(item));
            records.push_back(std::make_shared<Record>(read_one(item, 1)));
        }
        // Past the closing bracket the document has no location; one more token is trailing content.
        const char* rest = nullptr;
        if (document.current_location().get(rest) == simdjson::SUCCESS) {
            check(simdjson::TRAILING_CONTENT);
        }
        return records;
    } catch (const ParseFailure&) {
        throw;
    } catch (const DuplicateMember&) {
        return read_with_tree<Record>(data, size);
    } catch (const Error&) {
        // A member rule failed; only the tree can tell whether a repeated member overrides it.
        return read_with_tree<Record>(data, size);
    }
}

// A whole store file in memory with the spare bytes the reader scans past the end. On Unix
// the file is mapped rather than read: no copy, and no fresh pages to clear for it. The stores
// replace their files by renaming, so a mapped file is never truncated under the reader.
class StoreFile {
public:
    explicit StoreFile(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw Error(QStringLiteral("%1: %2").arg(path, file.errorString()));
        }
        const auto size = static_cast<size_t>(file.size());
#ifdef Q_OS_UNIX
        if (size > 0) {
            const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
            length_ = (size + simdjson::SIMDJSON_PADDING + page - 1) / page * page;
            // Zero pages for the whole span, then the file over its start.
            void* span = mmap(nullptr, length_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (span != MAP_FAILED) {
                void* mapped = mmap(span, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, file.handle(), 0);
                if (mapped != MAP_FAILED) {
                    map_ = static_cast<const char*>(span);
                    size_ = size;
                    return;
                }
                munmap(span, length_);
            }
        }
#endif
        bytes_.reserve(static_cast<qsizetype>(size + simdjson::SIMDJSON_PADDING));
        bytes_ = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            throw Error(QStringLiteral("%1: %2").arg(path, file.errorString()));
        }
        if (static_cast<size_t>(bytes_.capacity()) < static_cast<size_t>(bytes_.size()) + simdjson::SIMDJSON_PADDING) {
            bytes_.reserve(bytes_.size() + static_cast<qsizetype>(simdjson::SIMDJSON_PADDING));
        }
    }
    ~StoreFile() {
#ifdef Q_OS_UNIX
        if (map_ != nullptr) {
            munmap(const_cast<char*>(map_), length_);
        }
#endif
    }
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    const char* data() const { return map_ != nullptr ? map_ : bytes_.constData(); }
    size_t size() const { return map_ != nullptr ? size_ : static_cast<size_t>(bytes_.size()); }
    size_t capacity() const { return map_ != nullptr ? length_ : static_cast<size_t>(bytes_.capacity()); }

private:
    const char* map_ = nullptr;
    size_t size_ = 0;
    size_t length_ = 0;
    QByteArray bytes_;
};

}  // namespace

std::vector<std::shared_ptr<ClientProfile>> read_client_profiles_file(const QString& path) {
    const StoreFile file(path);
    SpeakerCache speakers;
    return read_document<ClientProfile>(file.data(), file.size(), file.capacity(), [&](od::value& value, int depth) {
        return read_profile(value, depth, speakers);
    });
}

std::vector<std::shared_ptr<Session>> read_sessions_file(const QString& path) {
    const StoreFile file(path);
    SpeakerCache speakers;
    return read_document<Session>(file.data(), file.size(), file.capacity(), [&](od::value& value, int depth) {
        return read_session(value, depth, speakers);
    });
}

std::vector<std::shared_ptr<ClientProfile>> parse_client_profiles(const QByteArray& bytes) {
    SpeakerCache speakers;
    return read_document<ClientProfile>(bytes.constData(), static_cast<size_t>(bytes.size()),
                                        static_cast<size_t>(bytes.capacity()), [&](od::value& value, int depth) {
                                            return read_profile(value, depth, speakers);
                                        });
}

std::vector<std::shared_ptr<Session>> parse_sessions(const QByteArray& bytes) {
    SpeakerCache speakers;
    return read_document<Session>(bytes.constData(), static_cast<size_t>(bytes.size()),
                                  static_cast<size_t>(bytes.capacity()), [&](od::value& value, int depth) {
                                      return read_session(value, depth, speakers);
                                  });
}

}  // namespace tessomir
