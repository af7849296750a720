#include "core/store_reader.h"

#include "core/element_spans.h"
#include "core/error.h"
#include "core/run_in_parallel.h"
#include "core/valid_utf8.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <simdjson.h>
#include <thread>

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

// The text is the parser's: its input was checked for UTF-8 before any value is read, and
// what it unescapes is UTF-8 too.
QString qstring_of(std::string_view text) {
    return qstring_from_valid_utf8(text);
}

// A member's name. Without escapes it is the bytes between the quotes in the input, read
// without copying them into the parser's buffer.
std::string_view key_of(od::field& field) {
    const char* start = field.key().raw();
    const char* end = start;
    while (*end != '"' && *end != '\\') {   // the string is known to be closed
        ++end;
    }
    if (*end == '"') {
        return std::string_view(start, static_cast<size_t>(end - start));
    }
    std::string_view key;
    check(field.unescaped_key().get(key));
    return key;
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
            std::string name(key_of(field));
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
        const std::string_view key = key_of(field);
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

// The reader of one top-level element: (od::value&, int depth, SpeakerCache&) -> record.
template <typename Record>
using ReadOne = Record (*)(od::value&, int, SpeakerCache&);

// The document in one pass. `capacity` bytes are readable from `data`.
template <typename Record>
std::vector<std::shared_ptr<Record>> read_whole(const char* data, size_t size, size_t capacity, ReadOne<Record> read_one) {
    // As the tree reader reads: the first NUL byte ends the input (inside a string it is an
    // error either way).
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
        SpeakerCache speakers;
        od::array array;
        check(document.get_array().get(array));
        for (auto element : array) {
            od::value item;
            check(std::move(element).get(item));
            records.push_back(std::make_shared<Record>(read_one(item, 1, speakers)));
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

static_assert(kSpareBytes >= simdjson::SIMDJSON_PADDING);

// The top-level elements each on their own, on `threads` threads; nothing when the layout does
// not show them or anything at all fails: the whole reading then decides, and names the first
// fault in the document's order. Each element read alone is one whole object and the bytes
// around the elements are the array's brackets, commas and whitespace, so a document read this
// way is well-formed and its elements are the ones the whole reading finds.
template <typename Record>
std::optional<std::vector<std::shared_ptr<Record>>> read_elements(const DocumentBytes& bytes, int threads,
                                                                  ReadOne<Record> read_one) {
    const std::vector<ElementSpan> spans = find_element_spans(bytes, threads);
    if (spans.empty()) {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<Record>> records(spans.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    const int workers = static_cast<int>(std::min(spans.size(), static_cast<size_t>(threads)));
    run_in_parallel(workers, [&](int) {
        try {
            od::parser parser;
            SpeakerCache speakers;
            std::vector<char> buffer;
            while (!failed.load(std::memory_order_relaxed)) {
                const size_t index = next.fetch_add(1, std::memory_order_relaxed);
                if (index >= spans.size()) {
                    break;
                }
                const size_t length = spans[index].end - spans[index].begin;
                const char* element = bytes.bytes(spans[index].begin, length, buffer);
                // The whole reading would end the document at a NUL byte.
                if (std::memchr(element, 0, length) != nullptr) {
                    failed = true;
                    break;
                }
                if (parser.capacity() < length) {
                    // The element's own object is the first level here, the array's second there.
                    check(parser.allocate(length, kStoreMaxDepth));
                }
                od::document document;
                check(parser.iterate(simdjson::padded_string_view(element, length, length + kSpareBytes)).get(document));
                od::value root;
                check(document.get_value().get(root));
                records[index] = std::make_shared<Record>(read_one(root, 1, speakers));
                const char* rest = nullptr;
                if (document.current_location().get(rest) == simdjson::SUCCESS) {
                    failed = true;   // more than one object: the guess was wrong
                    break;
                }
            }
        } catch (...) {
            failed = true;
        }
    });
    if (failed) {
        return std::nullopt;
    }
    return records;
}

int threads_for(size_t size) {
    // A thread for every MB and a half or part of it: a small store is not worth many, and each
    // holds an element's bytes and index while it reads it.
    constexpr size_t kBytesPerThread = 3u << 19;
    constexpr unsigned kMostThreads = 8;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t wanted = (size + kBytesPerThread - 1) / kBytesPerThread;
    return static_cast<int>(std::clamp<size_t>(wanted, 1, std::min(cores, kMostThreads)));
}

StoreReadWay way_for(const StoreReadOptions& options, size_t size) {
    return options.way.value_or(size >= kElementsFromBytes ? StoreReadWay::Elements : StoreReadWay::Whole);
}

void note_way(const StoreReadOptions& options, StoreReadWay way) {
    if (options.taken != nullptr) {
        *options.taken = way;
    }
}

bool starts_with_byte_order_mark(const char* data, size_t size) {
    return size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0;
}

// Bytes in memory with `capacity` readable: both ways read them where they lie (a copy with
// spare bytes when there are too few).
template <typename Record>
std::vector<std::shared_ptr<Record>> read_bytes(const char* data, size_t size, size_t capacity,
                                                const StoreReadOptions& options, ReadOne<Record> read_one) {
    // As the tree reader reads: a UTF-8 byte order mark at the start is skipped.
    if (starts_with_byte_order_mark(data, size)) {
        data += 3;
        size -= 3;
        capacity -= 3;
    }
    if (way_for(options, size) == StoreReadWay::Elements) {
        simdjson::padded_string copy;
        const char* padded = data;
        if (capacity < size + kSpareBytes) {
            copy = simdjson::padded_string(data, size);
            padded = copy.data();
        }
        const int threads = options.threads > 0 ? options.threads : threads_for(size);
        if (auto records = read_elements<Record>(BytesInMemory(padded, size), threads, read_one)) {
            note_way(options, StoreReadWay::Elements);
            return std::move(*records);
        }
    }
    note_way(options, StoreReadWay::Whole);
    return read_whole<Record>(data, size, capacity, read_one);
}

// A store file. The element reading reads it piece by piece, so no page of it is mapped into
// the process and a thread's buffer is all the file costs in memory; the whole reading needs
// it in memory with spare bytes after it: mapped on Unix (no copy, no fresh pages to clear),
// read otherwise. The stores replace their files by renaming, so the open file never changes
// under the reader.
class StoreFile : public DocumentBytes {
public:
    explicit StoreFile(const QString& path) : file_(path) {
        if (!file_.open(QIODevice::ReadOnly)) {
            throw Error(QStringLiteral("%1: %2").arg(path, file_.errorString()));
        }
        size_ = static_cast<size_t>(file_.size());
#ifdef Q_OS_UNIX
        char head[3] = {};
        if (size_ >= 3 && pread(file_.handle(), head, 3, 0) == 3 && starts_with_byte_order_mark(head, 3)) {
            skip_ = 3;
        }
#endif
    }
    ~StoreFile() override {
#ifdef Q_OS_UNIX
        if (map_ != nullptr) {
            munmap(const_cast<char*>(map_), length_);
        }
#endif
    }
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    // Whether bytes() reads the file; otherwise the whole file is read into memory first.
    static constexpr bool reads_pieces() {
#ifdef Q_OS_UNIX
        return true;
#else
        return false;
#endif
    }

    // The document past a byte order mark, for the element reading.
    size_t size() const override { return size_ - skip_; }
    const char* bytes(size_t offset, size_t length, std::vector<char>& buffer) const override {
        if (buffer.size() < length + kSpareBytes) {
            buffer.resize(length + kSpareBytes);
        }
#ifdef Q_OS_UNIX
        size_t done = 0;
        while (done < length) {
            const ssize_t got = pread(file_.handle(), buffer.data() + done, length - done,
                                      static_cast<off_t>(skip_ + offset + done));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                throw Error(QStringLiteral("%1: %2").arg(file_.fileName(), QString::fromLocal8Bit(std::strerror(errno))));
            }
            done += static_cast<size_t>(got);
        }
#endif
        // Spaces after the piece, as the parser's own copy of a document's last block has.
        std::memset(buffer.data() + length, ' ', kSpareBytes);
        return buffer.data();
    }

    // The whole file in memory, with spare bytes after it, byte order mark included.
    void load_whole() {
#ifdef Q_OS_UNIX
        if (size_ > 0) {
            const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
            length_ = (size_ + simdjson::SIMDJSON_PADDING + page - 1) / page * page;
            // Zero pages for the whole span, then the file over its start.
            void* span = mmap(nullptr, length_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (span != MAP_FAILED) {
                void* mapped = mmap(span, size_, PROT_READ, MAP_PRIVATE | MAP_FIXED, file_.handle(), 0);
                if (mapped != MAP_FAILED) {
                    map_ = static_cast<const char*>(span);
                    return;
                }
                munmap(span, length_);
            }
        }
#endif
        file_.seek(0);
        bytes_.reserve(static_cast<qsizetype>(size_ + simdjson::SIMDJSON_PADDING));
        bytes_ = file_.readAll();
        if (file_.error() != QFileDevice::NoError) {
            throw Error(QStringLiteral("%1: %2").arg(file_.fileName(), file_.errorString()));
        }
        if (static_cast<size_t>(bytes_.capacity()) < static_cast<size_t>(bytes_.size()) + simdjson::SIMDJSON_PADDING) {
            bytes_.reserve(bytes_.size() + static_cast<qsizetype>(simdjson::SIMDJSON_PADDING));
        }
    }
    const char* whole_data() const { return map_ != nullptr ? map_ : bytes_.constData(); }
    size_t whole_size() const { return map_ != nullptr ? size_ : static_cast<size_t>(bytes_.size()); }
    size_t whole_capacity() const { return map_ != nullptr ? length_ : static_cast<size_t>(bytes_.capacity()); }

private:
    mutable QFile file_;   // handle() only, shared by the reading threads through pread
    size_t size_ = 0;
    size_t skip_ = 0;
    const char* map_ = nullptr;
    size_t length_ = 0;
    QByteArray bytes_;
};

template <typename Record>
std::vector<std::shared_ptr<Record>> read_file(const QString& path, const StoreReadOptions& options,
                                               ReadOne<Record> read_one) {
    StoreFile file(path);
    if (StoreFile::reads_pieces() && way_for(options, file.size()) == StoreReadWay::Elements) {
        const int threads = options.threads > 0 ? options.threads : threads_for(file.size());
        if (auto records = read_elements<Record>(file, threads, read_one)) {
            note_way(options, StoreReadWay::Elements);
            return std::move(*records);
        }
        // Whatever failed there, the whole reading names it; only Whole is left to try.
        StoreReadOptions whole = options;
        whole.way = StoreReadWay::Whole;
        file.load_whole();
        return read_bytes<Record>(file.whole_data(), file.whole_size(), file.whole_capacity(), whole, read_one);
    }
    file.load_whole();
    return read_bytes<Record>(file.whole_data(), file.whole_size(), file.whole_capacity(), options, read_one);
}

ClientProfile read_profile_element(od::value& value, int depth, SpeakerCache& speakers) {
    return read_profile(value, depth, speakers);
}

Session read_session_element(od::value& value, int depth, SpeakerCache& speakers) {
    return read_session(value, depth, speakers);
}

}  // namespace

std::vector<std::shared_ptr<ClientProfile>> read_client_profiles_file(const QString& path,
                                                                      const StoreReadOptions& options) {
    return read_file<ClientProfile>(path, options, read_profile_element);
}

std::vector<std::shared_ptr<Session>> read_sessions_file(const QString& path, const StoreReadOptions& options) {
    return read_file<Session>(path, options, read_session_element);
}

std::vector<std::shared_ptr<ClientProfile>> parse_client_profiles(const QByteArray& bytes,
                                                                  const StoreReadOptions& options) {
    return read_bytes<ClientProfile>(bytes.constData(), static_cast<size_t>(bytes.size()),
                                     static_cast<size_t>(bytes.capacity()), options, read_profile_element);
}

std::vector<std::shared_ptr<Session>> parse_sessions(const QByteArray& bytes, const StoreReadOptions& options) {
    return read_bytes<Session>(bytes.constData(), static_cast<size_t>(bytes.size()),
                               static_cast<size_t>(bytes.capacity()), options, read_session_element);
}

}  // namespace tessomir
