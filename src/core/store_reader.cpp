// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/store_reader.h"

#include "core/error.h"
#include "core/padded_map.h"
#include "core/record_reading.h"
#include "core/valid_utf8.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <simdjson.h>

namespace tessomir {
namespace {

namespace od = simdjson::ondemand;

[[noreturn]] void fail(simdjson::error_code code) {
    if (code == simdjson::DEPTH_ERROR) {
        throw Error(json_too_deep_text());   // the same words as every other reader
    }
    throw Error(QString::fromUtf8(simdjson::error_message(code)));
}

// Checked after every step of the parser, so the failure is out of line.
inline void check(simdjson::error_code code) {
    if (code != simdjson::SUCCESS) [[unlikely]] {
        fail(code);
    }
}

Q_ALWAYS_INLINE od::json_type type_of(od::value& value) {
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

// A token that is a plain integer of at most 18 digits (no fraction, no exponent, no leading
// zero; spaces may follow it) as the tree's parser makes it: unsigned without a sign, signed
// with one. False for any other token.
bool plain_integer(std::string_view token, Json& out) {
    while (!token.empty() && (token.back() == ' ' || token.back() == '\n' || token.back() == '\r' || token.back() == '\t')) {
        token.remove_suffix(1);
    }
    const bool negative = !token.empty() && token.front() == '-';
    const std::string_view digits = negative ? token.substr(1) : token;
    if (digits.empty() || digits.size() > 18 || (digits.front() == '0' && digits.size() > 1)) {
        return false;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (negative) {
        out = Json(-static_cast<std::int64_t>(value));
    } else {
        out = Json(value);
    }
    return true;
}

// Numbers go through the generic parser on their own token, so integer/float classes,
// overflow and the saturation rule are exactly those of the tree; a plain integer is read
// here as that parser reads it, without starting one.
Json number_value(od::value& value) {
    const std::string_view token = value.raw_json_token();
    Json plain;
    if (plain_integer(token, plain)) {
        return plain;
    }
    try {
        return Json::parse(token.begin(), token.end());
    } catch (const Json::exception&) {
        throw Error(QStringLiteral("无效的数字 %1").arg(QString::fromUtf8(token.data(), static_cast<qsizetype>(token.size())).trimmed()));
    }
}

// The bytes between the quotes of a string value as they stand in the input (already checked
// for UTF-8 and control characters before any value is read), escapes and all; false when the
// token shows no closing quote. The token runs to the next structural character, so spaces may
// follow the quote.
Q_ALWAYS_INLINE bool raw_contents(od::value& value, std::string_view& inner) {
    const std::string_view token = value.raw_json_token();
    size_t close = token.size();
    while (close > 1 && token[close - 1] != '"') {
        --close;
    }
    if (close <= 1) {
        return false;
    }
    inner = token.substr(1, close - 2);
    return true;
}

// The text of a string value as the parser decodes it.
std::string_view unescaped(od::value& value) {
    std::string_view text;
    check(value.get_string().get(text));
    return text;
}

// The text of a string value. Without escapes it is its bytes in the input itself, so the
// 58 MB of message texts are not copied into the parser's buffer first.
Q_ALWAYS_INLINE std::string_view string_view_of(od::value& value) {
    std::string_view inner;
    if (raw_contents(value, inner) && inner.find('\\') == std::string_view::npos) {
        return inner;
    }
    return unescaped(value);
}

// A member's name. Without escapes it is the bytes between the quotes in the input, read
// without copying them into the parser's buffer.
Q_ALWAYS_INLINE std::string_view key_of(od::field& field) {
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

// The members of the object `value` at nesting level `depth`: each(key, value&). The parser's
// results are used where they lie, not copied out.
template <typename Each>
void each_member(od::value& value, int depth, Each&& each) {
    if (depth >= kStoreMaxDepth) {
        check(simdjson::DEPTH_ERROR);
    }
    od::object object;
    check(value.get_object().get(object));
    for (auto member : object) {
        check(member.error());
        od::field& field = member.value_unsafe();
        each(key_of(field), field.value());
    }
}

// The elements of the array `value` at nesting level `depth`: each(value&).
template <typename Each>
void each_element(od::value& value, int depth, Each&& each) {
    if (depth >= kStoreMaxDepth) {
        check(simdjson::DEPTH_ERROR);
    }
    od::array array;
    check(value.get_array().get(array));
    for (auto element : array) {
        check(element.error());
        each(element.value_unsafe());
    }
}

// Any JSON value as a generic tree; every token is read, so nothing skipped goes unchecked.
Json generic_value(od::value& value, int depth) {
    switch (type_of(value)) {
    case od::json_type::array: {
        Json out = Json::array();
        each_element(value, depth, [&](od::value& item) { out.push_back(generic_value(item, depth + 1)); });
        return out;
    }
    case od::json_type::object: {
        Json out = Json::object();
        each_member(value, depth, [&](std::string_view key, od::value& item) {
            // operator[] keeps a repeated key at its first position with the last value.
            out[std::string(key)] = generic_value(item, depth + 1);
        });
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

// The parser as a source of values for read_record.
class ParserSource : public schema::SpareLists {
public:
    using Value = od::value;

    schema::Type type(od::value& value) {
        switch (type_of(value)) {
        case od::json_type::array: return schema::Type::Array;
        case od::json_type::object: return schema::Type::Object;
        case od::json_type::number: return schema::Type::Number;
        case od::json_type::string: return schema::Type::Text;
        case od::json_type::boolean: return schema::Type::Boolean;
        case od::json_type::null: return schema::Type::Null;
        }
        return schema::Type::Null;
    }
    void null(od::value& value) { require_null(value); }
    int integer(od::value& value) { return member_rules::saturated_int(number_value(value)); }
    Json tree(od::value& value, int depth) { return generic_value(value, depth); }
    // Every token is read, so nothing skipped goes unchecked.
    void skip(od::value& value, int depth) { generic_value(value, depth); }

    // Short texts repeat (the speaker is one of two words in nearly every message): the last
    // two are kept and a repeat shares their text instead of allocating its own.
    QString text(od::value& value) {
        std::string_view inner;
        const bool raw = raw_contents(value, inner);
        if (raw && inner.size() > kShortText) {
            // Decoded from the input where it holds no escape (found while decoding).
            QString out;
            if (qstring_from_unescaped_utf8(inner, out)) {
                return out;
            }
        }
        // Otherwise its bytes in the input where they hold no escape, else the parser's decoding.
        const std::string_view text =
            raw && std::find(inner.begin(), inner.end(), '\\') == inner.end() ? inner : unescaped(value);
        if (text.size() > kShortText) {
            return qstring_from_valid_utf8(text);
        }
        for (int i = 0; i < 2; ++i) {
            if (!recent_[i].isNull() && recent_bytes_[i] == text) {
                return recent_[i];
            }
        }
        const int slot = next_;
        next_ ^= 1;
        recent_bytes_[slot].assign(text);
        recent_[slot] = qstring_from_valid_utf8(text);
        return recent_[slot];
    }

    template <typename Each>
    void members(od::value& value, int depth, Each&& each) {
        each_member(value, depth, each);
    }
    template <typename Each>
    void elements(od::value& value, int depth, Each&& each) {
        each_element(value, depth, each);
    }

private:
    static constexpr size_t kShortText = 16;
    QString recent_[2];
    std::string recent_bytes_[2];
    int next_ = 0;
};

bool starts_with_byte_order_mark(const char* data, size_t size) {
    return size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0;
}

// The document in one pass. `capacity` bytes are readable from `data`. A broken member rule is
// named after the whole document is read, so a syntax error anywhere wins over it.
// After each record of the list, release(position) is told where the parser stands: the bytes
// before it are not read again.
template <typename Record, typename Release>
std::vector<std::shared_ptr<Record>> read_span(const char* data, size_t size, size_t capacity, Release& release) {
    simdjson::padded_string copy;
    simdjson::padded_string_view input;
    if (capacity >= size + simdjson::SIMDJSON_PADDING) {
        input = simdjson::padded_string_view(data, size, capacity);
    } else {
        copy = simdjson::padded_string(data, size);
        input = copy;
    }
    od::parser parser;
    check(parser.allocate(std::max<size_t>(size, 64), kStoreMaxDepth + 1));
    od::document document;
    check(parser.iterate(input).get(document));
    od::json_type top = od::json_type::null;
    check(document.type().get(top));
    if (top != od::json_type::array && top != od::json_type::object) {
        throw Error(QStringLiteral("顶层应为 JSON 数组"));
    }
    ParserSource source;
    od::value whole;
    check(document.get_value().get(whole));
    std::vector<std::shared_ptr<Record>> records;
    std::optional<Error> fault;
    if (top == od::json_type::array) {
        fault = schema::read_records<Record>(source, whole, 0, [&](Record& record) {
            records.push_back(std::make_shared<Record>(std::move(record)));
            const char* at = nullptr;
            if (document.current_location().get(at) == simdjson::SUCCESS) {
                release(at);
            }
        });
    } else {
        source.skip(whole, 0);   // an object is read through, so its syntax errors are named first
    }
    // Past the last value the document has no location; one more token is trailing content.
    const char* rest = nullptr;
    if (document.current_location().get(rest) == simdjson::SUCCESS) {
        check(simdjson::TRAILING_CONTENT);
    }
    if (top != od::json_type::array) {
        throw Error(QStringLiteral("顶层应为 JSON 数组"));
    }
    if (fault) {
        throw std::move(*fault);   // the records read before it go with the vector
    }
    return records;
}

// A UTF-8 byte order mark at the start is skipped, and the first NUL byte ends the input. A
// NUL is never valid JSON (in a string or out of one), so only a document that fails can hold
// one: it is looked for then, not in every document that reads.
template <typename Record, typename Release>
std::vector<std::shared_ptr<Record>> read_document(const char* data, size_t size, size_t capacity,
                                                   Release&& release) {
    if (starts_with_byte_order_mark(data, size)) {
        data += 3;
        size -= 3;
        capacity -= 3;
    }
    try {
        return read_span<Record>(data, size, capacity, release);
    } catch (const Error&) {
        const void* nul = std::memchr(data, 0, size);
        if (nul == nullptr) {
            throw;
        }
        return read_span<Record>(data, static_cast<size_t>(static_cast<const char*>(nul) - data), capacity, release);
    }
}

// A store file in memory with spare bytes after it: mapped where the system can (no copy, no
// fresh pages to clear), read otherwise. The stores replace their files by renaming, so the
// open file never changes under the reader.
class StoreFile {
public:
    explicit StoreFile(const QString& path) : file_(path), map_(opened(file_), simdjson::SIMDJSON_PADDING) {
        if (map_.data() != nullptr) return;
        bytes_ = file_.readAll();   // copied once more by the parser when it lacks spare bytes
        if (file_.error() != QFileDevice::NoError) {
            throw Error(QStringLiteral("%1: %2").arg(file_.fileName(), file_.errorString()));
        }
    }
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    template <typename Record>
    std::vector<std::shared_ptr<Record>> read() {
        // The records hold their own copies of the texts: the pages of the file read so far
        // leave memory as the reading goes on, so the file and the records are not both whole.
        if (map_.data() != nullptr) {
            return read_document<Record>(map_.data(), size_of(file_), map_.length(),
                                         [this](const char* at) { map_.release_before(at); });
        }
        return read_document<Record>(bytes_.constData(), static_cast<size_t>(bytes_.size()),
                                     static_cast<size_t>(bytes_.capacity()), [](const char*) {});
    }

private:
    static const QFile& opened(QFile& file) {
        if (!file.open(QIODevice::ReadOnly)) {
            throw Error(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
        }
        return file;
    }
    static size_t size_of(const QFile& file) { return static_cast<size_t>(file.size()); }

    QFile file_;
    PaddedMap map_;   // after file_: mapped from it
    QByteArray bytes_;
};

template <typename Record>
std::vector<std::shared_ptr<Record>> parse_bytes(const QByteArray& bytes) {
    return read_document<Record>(bytes.constData(), static_cast<size_t>(bytes.size()),
                                 static_cast<size_t>(bytes.capacity()), [](const char*) {});
}

}  // namespace

std::vector<std::shared_ptr<ClientProfile>> read_client_profiles_file(const QString& path) {
    return StoreFile(path).read<ClientProfile>();
}

std::vector<std::shared_ptr<Session>> read_sessions_file(const QString& path) {
    return StoreFile(path).read<Session>();
}

std::vector<std::shared_ptr<ClientProfile>> parse_client_profiles(const QByteArray& bytes) {
    return parse_bytes<ClientProfile>(bytes);
}

std::vector<std::shared_ptr<Session>> parse_sessions(const QByteArray& bytes) {
    return parse_bytes<Session>(bytes);
}

}  // namespace tessomir
