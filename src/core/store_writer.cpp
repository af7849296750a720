// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/store_writer.h"

#include "core/record_schema.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TESSOMIR_STORE_WRITER_SSE2 1
#endif

namespace tessomir {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The escape of an ASCII character that JSON cannot carry as itself ('"', '\\', controls):
// the short forms \" \\ \b \t \n \f \r, \u00XX for the other control characters.
inline char* escape_ascii(unsigned char c, char* out) {
    *out++ = '\\';
    switch (c) {
    case '"': *out++ = '"'; break;
    case '\\': *out++ = '\\'; break;
    case '\b': *out++ = 'b'; break;
    case '\t': *out++ = 't'; break;
    case '\n': *out++ = 'n'; break;
    case '\f': *out++ = 'f'; break;
    case '\r': *out++ = 'r'; break;
    default:
        *out++ = 'u';
        *out++ = '0';
        *out++ = '0';
        *out++ = kHex[c >> 4];
        *out++ = kHex[c & 0xF];
    }
    return out;
}

inline bool plain_ascii(unsigned c) {
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

// The unit at in[i] (two units for a surrogate pair) as escaped UTF-8; a lone surrogate
// becomes '?' as in QString::toUtf8. `n` ends the input, so a pair is only seen whole.
inline char* encode_unit(const char16_t* in, size_t& i, size_t n, char* out) {
    const char16_t c = in[i++];
    if (c < 0x80) {
        if (plain_ascii(c)) {
            *out++ = static_cast<char>(c);
            return out;
        }
        return escape_ascii(static_cast<unsigned char>(c), out);
    }
    if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
        return out;
    }
    if (c < 0xD800 || c > 0xDFFF) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
        return out;
    }
    if (c <= 0xDBFF && i < n && in[i] >= 0xDC00 && in[i] <= 0xDFFF) {
        const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (static_cast<char32_t>(in[i]) - 0xDC00);
        ++i;
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        return out;
    }
    *out++ = '?';
    return out;
}

#ifdef TESSOMIR_STORE_WRITER_SSE2
// Two 32-bit lanes holding [b0 b1 b2 0] each, stored as their six bytes. Writes eight bytes:
// the two after them are overwritten by what follows.
inline char* store_two_triples(char* out, __m128i lanes) {
    const auto x = static_cast<uint64_t>(_mm_cvtsi128_si64(lanes));
    const uint64_t six = (x & 0xFFFFFFu) | ((x >> 8) & 0xFFFFFF000000u);
    std::memcpy(out, &six, 8);
    return out + 6;
}
#endif

// UTF-16 to UTF-8 with JSON's escapes. `out` has room for six bytes per unit. Blocks of eight
// units that are all plain ASCII, or all three-byte characters (most of a Chinese text), are
// encoded at once; any other block goes unit by unit.
char* encode_units(const char16_t* in, size_t n, char* out) {
    size_t i = 0;
#ifdef TESSOMIR_STORE_WRITER_SSE2
    const __m128i space_less1 = _mm_set1_epi16(0x1F);
    const __m128i ascii_end = _mm_set1_epi16(0x80);
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i backslash = _mm_set1_epi16('\\');
    // Unsigned 16-bit comparisons as signed ones on values with the top bit flipped.
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i two_byte_last = _mm_set1_epi16(static_cast<short>(0x07FF ^ 0x8000));
    const __m128i before_surrogates = _mm_set1_epi16(static_cast<short>(0xD7FF ^ 0x8000));
    const __m128i surrogate_last = _mm_set1_epi16(static_cast<short>(0xDFFF ^ 0x8000));
    const __m128i low6 = _mm_set1_epi16(0x3F);
    const __m128i lead3 = _mm_set1_epi16(0xE0);
    const __m128i follow = _mm_set1_epi16(0x80);
    while (i + 8 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i special = _mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, backslash));
        const __m128i ascii = _mm_and_si128(_mm_cmpgt_epi16(v, space_less1), _mm_cmplt_epi16(v, ascii_end));
        if (_mm_movemask_epi8(_mm_andnot_si128(special, ascii)) == 0xFFFF) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
            out += 8;
            i += 8;
            continue;
        }
        const __m128i f = _mm_xor_si128(v, flip);
        const __m128i surrogate =
            _mm_andnot_si128(_mm_cmpgt_epi16(f, surrogate_last), _mm_cmpgt_epi16(f, before_surrogates));
        const __m128i three = _mm_andnot_si128(surrogate, _mm_cmpgt_epi16(f, two_byte_last));
        if (_mm_movemask_epi8(three) == 0xFFFF) {
            const __m128i b0 = _mm_or_si128(_mm_srli_epi16(v, 12), lead3);
            const __m128i b1 = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 6), low6), follow);
            const __m128i b2 = _mm_or_si128(_mm_and_si128(v, low6), follow);
            const __m128i b01 = _mm_or_si128(b0, _mm_slli_epi16(b1, 8));
            const __m128i first4 = _mm_unpacklo_epi16(b01, b2);
            const __m128i last4 = _mm_unpackhi_epi16(b01, b2);
            out = store_two_triples(out, first4);
            out = store_two_triples(out, _mm_srli_si128(first4, 8));
            out = store_two_triples(out, last4);
            out = store_two_triples(out, _mm_srli_si128(last4, 8));
            i += 8;
            continue;
        }
        const size_t block_end = i + 8;
        while (i < block_end) {
            out = encode_unit(in, i, n, out);
        }
    }
#endif
    while (i < n) {
        out = encode_unit(in, i, n, out);
    }
    return out;
}

// UTF-8 text of a JSON value with the generic writer's escapes. `out` has room for six bytes
// per input byte. Returns nullptr when the text is not well-formed UTF-8 (the caller lets the
// generic writer report it).
char* encode_utf8(const unsigned char* in, size_t n, char* out) {
    size_t i = 0;
    while (i < n) {
        const unsigned char c = in[i];
        if (c < 0x80) {
            out = plain_ascii(c) ? (*out = static_cast<char>(c), out + 1) : escape_ascii(c, out);
            ++i;
            continue;
        }
        // Well-formed sequences (Unicode's table of them): no overlong forms, no surrogates,
        // nothing past U+10FFFF.
        size_t length = 0;
        unsigned char second_low = 0x80;
        unsigned char second_high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            second_low = c == 0xE0 ? 0xA0 : 0x80;
            second_high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            second_low = c == 0xF0 ? 0x90 : 0x80;
            second_high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return nullptr;
        }
        if (i + length > n || in[i + 1] < second_low || in[i + 1] > second_high) {
            return nullptr;
        }
        for (size_t k = 2; k < length; ++k) {
            if ((in[i + k] & 0xC0) != 0x80) {
                return nullptr;
            }
        }
        std::memcpy(out, in + i, length);
        out += length;
        i += length;
    }
    return out;
}

// UTF-16 units encoded per reservation: a long text never asks for more than a fraction of a
// chunk at once, so a streamed save keeps to its buffer.
constexpr size_t kTextPiece = size_t{1} << 14;

// Appends into one buffer. Without a sink the buffer grows to hold the whole document (the
// estimate up front makes growth rare; pages reserved but never written cost no memory). With
// a sink, a full buffer is handed to it and reused.
class PrettyWriter {
public:
    PrettyWriter(size_t capacity, const ByteSink* sink) : sink_(sink) {
        buffer_.resize(static_cast<qsizetype>(capacity));
        data_ = buffer_.data();
        capacity_ = capacity;
    }

    QByteArray finish() {
        if (sink_) {
            flush();
            return {};
        }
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
    void key(int level, std::string_view name, bool first) {
        if (!first) {
            literal(",");
        }
        newline(level);
        literal("\"");
        raw(name.data(), name.size());
        literal("\": ");
    }

    template <typename Integer>
    void integer(Integer value) {
        char* out = room(24);
        pos_ += static_cast<size_t>(std::to_chars(out, out + 24, value).ptr - out);
    }

    // A text as a JSON string (encode_units), long texts a piece at a time.
    void text(const QString& value) {
        const auto* in = reinterpret_cast<const char16_t*>(value.constData());
        const size_t size = static_cast<size_t>(value.size());
        size_t i = 0;
        char* out = room(std::min(size, kTextPiece) * 6 + 16);
        *out++ = '"';
        while (size - i > kTextPiece) {
            size_t end = i + kTextPiece;
            if (in[end - 1] >= 0xD800 && in[end - 1] <= 0xDBFF) {
                ++end;   // a surrogate pair stays in one piece
            }
            out = encode_units(in + i, end - i, out);
            pos_ = static_cast<size_t>(out - data_);
            i = end;
            out = room(std::min(size - i, kTextPiece) * 6 + 16);
        }
        out = encode_units(in + i, size - i, out);
        *out++ = '"';
        pos_ = static_cast<size_t>(out - data_);
    }

    // Any JSON value with the bytes of the generic pretty writer at `level`: member order as
    // stored, [] and {} when empty, numbers as nlohmann writes them.
    void value(const Json& v, int level) {
        switch (v.type()) {
        case Json::value_t::null: literal("null"); return;
        case Json::value_t::boolean: v.get<bool>() ? literal("true") : literal("false"); return;
        case Json::value_t::number_integer: integer(v.get<std::int64_t>()); return;
        case Json::value_t::number_unsigned: integer(v.get<std::uint64_t>()); return;
        case Json::value_t::string: json_string(v.get_ref<const std::string&>(), &v); return;
        case Json::value_t::object: {
            const auto& members = v.get_ref<const Json::object_t&>();
            if (members.empty()) {
                literal("{}");
                return;
            }
            literal("{");
            bool first = true;
            for (const auto& [name, member] : members) {
                if (!first) {
                    literal(",");
                }
                first = false;
                newline(level + 1);
                json_string(name, nullptr);
                literal(": ");
                value(member, level + 1);
            }
            newline(level);
            literal("}");
            return;
        }
        case Json::value_t::array: {
            const auto& elements = v.get_ref<const Json::array_t&>();
            if (elements.empty()) {
                literal("[]");
                return;
            }
            literal("[");
            bool first = true;
            for (const auto& element : elements) {
                if (!first) {
                    literal(",");
                }
                first = false;
                newline(level + 1);
                value(element, level + 1);
            }
            newline(level);
            literal("]");
            return;
        }
        default:   // floats (nlohmann's shortest round-trip form), binary, discarded
            generic(v, level);
        }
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
        if (pos_ + size > capacity_) {
            make_room(size);
        }
        return data_ + pos_;
    }

    void make_room(size_t size) {
        if (sink_) {
            flush();
            if (size <= capacity_) {
                return;
            }
        }
        capacity_ = std::max(pos_ + size, capacity_ * 2);
        buffer_.resize(static_cast<qsizetype>(capacity_));
        data_ = buffer_.data();
    }

    void flush() {
        if (pos_ > 0) {
            (*sink_)(data_, pos_);
            pos_ = 0;
        }
    }

    // A string member or key, escaped; text that is not well-formed UTF-8 goes to the generic
    // writer, which throws its own error for it.
    void json_string(const std::string& s, const Json* node) {
        char* const start = room(s.size() * 6 + 2);
        start[0] = '"';
        char* end = encode_utf8(reinterpret_cast<const unsigned char*>(s.data()), s.size(), start + 1);
        if (end == nullptr) {
            const std::string dumped = node ? dump_pretty(*node) : dump_pretty(Json(s));
            raw(dumped.data(), dumped.size());
            return;
        }
        *end++ = '"';
        pos_ = static_cast<size_t>(end - data_);
    }

    // A value through the generic pretty writer, re-indented to sit at `level`: every line break
    // of its output is structural, since strings escape theirs.
    void generic(const Json& v, int level) {
        const std::string dumped = dump_pretty(v);
        size_t from = 0;
        for (size_t at = dumped.find('\n'); at != std::string::npos; at = dumped.find('\n', from)) {
            raw(dumped.data() + from, at - from);
            newline(level);
            from = at + 1;
        }
        raw(dumped.data() + from, dumped.size() - from);
    }

    const ByteSink* sink_;
    QByteArray buffer_;
    char* data_ = nullptr;
    size_t capacity_ = 0;
    size_t pos_ = 0;
};

size_t text_estimate(const QString& text) {
    return static_cast<size_t>(text.size()) * 3 + 2;
}

// About the size of a record's pretty form; open mappings count as a few members.
template <typename Record>
size_t estimate(const Record& record) {
    size_t bytes = 32;
    schema::for_each_member<Record>([&](size_t, const auto& member) {
        const auto& field = record.*member.field;
        using T = std::remove_cvref_t<decltype(field)>;
        bytes += 32;
        if constexpr (std::is_same_v<T, QString>) {
            bytes += text_estimate(field);
        } else if constexpr (std::is_same_v<T, Json>) {
            bytes += 96;
        } else if constexpr (!std::is_same_v<T, int>) {
            for (const auto& element : field) {
                bytes += estimate(element);
            }
        }
    });
    return bytes;
}

// A record at `level` with its members in table order.
template <typename Record>
void write_record(PrettyWriter& w, const Record& record, int level) {
    w.literal("{");
    schema::for_each_member<Record>([&](size_t index, const auto& member) {
        w.key(level + 1, member.name, index == 0);
        const auto& field = record.*member.field;
        using T = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_same_v<T, QString>) {
            w.text(field);
        } else if constexpr (std::is_same_v<T, int>) {
            w.integer(field);
        } else if constexpr (std::is_same_v<T, Json>) {
            if ((member.rules & schema::NullWrittenEmpty) && field.is_null()) {
                w.literal("{}");
            } else {
                w.value(field, level + 1);
            }
        } else {
            w.array(field, level + 1, [&](const auto& element, int at) { write_record(w, element, at); });
        }
    });
    w.newline(level);
    w.literal("}");
}

template <typename Record>
void write_list(PrettyWriter& w, const std::vector<std::shared_ptr<Record>>& records) {
    w.array(records, 0, [&](const std::shared_ptr<Record>& r, int at) { write_record(w, *r, at); });
}

template <typename Record>
QByteArray write_whole(const std::vector<std::shared_ptr<Record>>& records) {
    size_t bytes = 72;
    for (const auto& r : records) {
        bytes += estimate(*r);
    }
    PrettyWriter w(bytes, nullptr);
    write_list(w, records);
    return w.finish();
}

template <typename Record>
void write_streamed(const std::vector<std::shared_ptr<Record>>& records, const ByteSink& sink) {
    PrettyWriter w(kStoreChunkBytes, &sink);
    write_list(w, records);
    w.finish();
}

}  // namespace

QByteArray write_client_profiles(const std::vector<std::shared_ptr<ClientProfile>>& profiles) {
    return write_whole(profiles);
}

QByteArray write_sessions(const std::vector<std::shared_ptr<Session>>& sessions) {
    return write_whole(sessions);
}

void write_client_profiles(const std::vector<std::shared_ptr<ClientProfile>>& profiles, const ByteSink& sink) {
    write_streamed(profiles, sink);
}

void write_sessions(const std::vector<std::shared_ptr<Session>>& sessions, const ByteSink& sink) {
    write_streamed(sessions, sink);
}
void write_client_profiles_file(const QString& path, const std::vector<std::shared_ptr<ClientProfile>>& profiles) {
    write_file_atomic_streamed(path, [&](const ByteSink& sink) { write_client_profiles(profiles, sink); });
}

void write_sessions_file(const QString& path, const std::vector<std::shared_ptr<Session>>& sessions) {
    write_file_atomic_streamed(path, [&](const ByteSink& sink) { write_sessions(sessions, sink); });
}

}  // namespace tessomir
