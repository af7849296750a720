// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/valid_utf8.h"

#include "core/qt_strings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TESSOMIR_VALID_UTF8_SSE2 1
#endif

namespace tessomir {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

std::uint64_t load8(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// How many bytes of the word have bit 7 set, when no other bit is: the multiplication adds
// the eight bits up in the top byte (no popcount instruction needed on baseline x86-64).
std::size_t high_bits(std::uint64_t word) {
    return static_cast<std::size_t>(((word >> 7) * 0x0101010101010101ull) >> 56);
}

// UTF-16 units of the text: one per byte that is not a continuation byte (10xxxxxx), one more
// per four-byte lead (11110xxx); sixteen bytes at a time where SSE2 is there, else eight.
std::size_t utf16_length(const unsigned char* s, std::size_t n) {
    std::size_t continuations = 0;
    std::size_t four_byte_leads = 0;
    std::size_t i = 0;
#ifdef TESSOMIR_VALID_UTF8_SSE2
    // As signed bytes, continuations are -128..-65 and four-byte leads -16..-1. Each lane counts
    // up to 255 blocks before the counts are added up.
    const __m128i continuation_end = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i four_byte_before = _mm_set1_epi8(static_cast<char>(0xEF));
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        const std::size_t blocks = std::min<std::size_t>((n - i) / 16, 255);
        __m128i c = zero;
        __m128i f = zero;
        for (std::size_t b = 0; b < blocks; ++b, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            c = _mm_sub_epi8(c, _mm_cmplt_epi8(v, continuation_end));
            f = _mm_sub_epi8(f, _mm_and_si128(_mm_cmpgt_epi8(v, four_byte_before), _mm_cmplt_epi8(v, zero)));
        }
        const __m128i cs = _mm_sad_epu8(c, zero);
        const __m128i fs = _mm_sad_epu8(f, zero);
        continuations += static_cast<std::size_t>(_mm_cvtsi128_si64(cs) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(cs, cs)));
        four_byte_leads += static_cast<std::size_t>(_mm_cvtsi128_si64(fs) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(fs, fs)));
    }
#endif
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t w = load8(s + i);
        // Bit 7 of each byte, and the bits below it shifted up into bit 7 of the same byte.
        continuations += high_bits(w & ~(w << 1) & kHighBits);
        four_byte_leads += high_bits(w & (w << 1) & (w << 2) & (w << 3) & kHighBits);
    }
    for (; i < n; ++i) {
        continuations += (s[i] & 0xC0) == 0x80;
        four_byte_leads += s[i] >= 0xF0;
    }
    return n - continuations + four_byte_leads;
}

// Whether the twelve bytes are four three-byte characters: a lead 1110xxxx and two
// continuations 10xxxxxx each.
Q_ALWAYS_INLINE bool three_byte_block(const unsigned char* p) {
    std::uint32_t tail;
    std::memcpy(&tail, p + 8, sizeof tail);
    return (load8(p) & 0xC0F0C0C0F0C0C0F0ull) == 0x80E08080E08080E0ull && (tail & 0xC0C0F0C0u) == 0x8080E080u;
}

#ifdef TESSOMIR_VALID_UTF8_SSE2
// Four three-byte characters from the bytes at p and p + 6 (eight read at each), one to a 32-bit
// lane (its three bytes at the bottom), or nothing when the twelve bytes are no such run.
Q_ALWAYS_INLINE bool three_byte_lanes(const unsigned char* p, __m128i& lanes) {
    const __m128i pairs = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 6)));
    // Bytes 3..5 of each 64-bit half (its second character) move up to bytes 4..6.
    lanes = _mm_or_si128(_mm_and_si128(pairs, _mm_set1_epi64x(0xFFFFFF)),
                         _mm_slli_epi64(_mm_and_si128(pairs, _mm_set1_epi64x(0xFFFFFF000000)), 8));
    const __m128i shape = _mm_and_si128(lanes, _mm_set1_epi32(0xC0C0F0));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(shape, _mm_set1_epi32(0x8080E0))) == 0xFFFF;
}

// The UTF-16 units of the characters in four lanes, less 0x8000 (so that a signed pack keeps them).
Q_ALWAYS_INLINE __m128i three_byte_units_biased(__m128i lanes) {
    const __m128i high = _mm_and_si128(_mm_slli_epi32(lanes, 12), _mm_set1_epi32(0xF000));
    const __m128i middle = _mm_and_si128(_mm_srli_epi32(lanes, 2), _mm_set1_epi32(0xFC0));
    const __m128i low = _mm_and_si128(_mm_srli_epi32(lanes, 16), _mm_set1_epi32(0x3F));
    return _mm_sub_epi32(_mm_or_si128(_mm_or_si128(high, middle), low), _mm_set1_epi32(0x8000));
}

// Eight three-byte characters (24 bytes; 26 are read) written as eight units, or false when the
// bytes are no such run.
Q_ALWAYS_INLINE bool three_byte_run_of_eight(const unsigned char* p, char16_t* o) {
    __m128i first;
    __m128i second;
    if (!three_byte_lanes(p, first) || !three_byte_lanes(p + 12, second)) {
        return false;
    }
    const __m128i units = _mm_packs_epi32(three_byte_units_biased(first), three_byte_units_biased(second));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_xor_si128(units, _mm_set1_epi16(static_cast<short>(0x8000))));
    return true;
}

// Sixteen ASCII bytes written as sixteen units, or false when one of them is not ASCII (or,
// with kStopAtBackslash, is a backslash).
template <bool kStopAtBackslash>
Q_ALWAYS_INLINE bool ascii_run_of_sixteen(const unsigned char* p, char16_t* o) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i refused = bytes;
    if constexpr (kStopAtBackslash) {
        refused = _mm_or_si128(refused, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
    }
    if (_mm_movemask_epi8(refused) != 0) {
        return false;
    }
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(bytes, zero));
    return true;
}
#endif

// Whether the `count` bytes are continuation bytes (10xxxxxx).
Q_ALWAYS_INLINE bool continuations(const unsigned char* p, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        if ((p[k] & 0xC0) != 0x80) {
            return false;
        }
    }
    return true;
}

// Eight ASCII bytes (with kStopAtBackslash, none of them a backslash).
template <bool kStopAtBackslash>
Q_ALWAYS_INLINE bool ascii_word(std::uint64_t w) {
    if constexpr (kStopAtBackslash) {
        const std::uint64_t x = w ^ 0x5C5C5C5C5C5C5C5Cull;   // a zero byte where w has a backslash
        if (((x - 0x0101010101010101ull) & ~x & kHighBits) != 0) {
            return false;
        }
    }
    return (w & kHighBits) == 0;
}

// Decodes the bytes into units from `o` on, up to the first byte it does not take: a malformed
// sequence (a stray continuation byte, an overlong lead, a lead without its continuations) or,
// with kStopAtBackslash, a backslash. Returns how many bytes it took, `o` moved past the units
// written. Each sequence taken has its lead and continuations, so it writes no more units than
// it has bytes, and as many as utf16_length counts for them.
template <bool kStopAtBackslash>
std::size_t decode(const unsigned char* s, std::size_t n, char16_t*& o) {
    std::size_t i = 0;
    while (i < n) {
        const unsigned b = s[i];
#ifdef TESSOMIR_VALID_UTF8_SSE2
        if ((b & 0xF0) == 0xE0 && i + 26 <= n && three_byte_run_of_eight(s + i, o)) {   // most of Chinese text
            o += 8;
            i += 24;
            continue;
        }
        if (b < 0x80 && i + 16 <= n && ascii_run_of_sixteen<kStopAtBackslash>(s + i, o)) {
            o += 16;
            i += 16;
            continue;
        }
#endif
        if ((b & 0xF0) == 0xE0 && i + 12 <= n && three_byte_block(s + i)) {
            for (std::size_t k = 0; k < 4; ++k) {
                const unsigned char* c = s + i + 3 * k;
                o[k] = static_cast<char16_t>(((c[0] & 0x0Fu) << 12) | ((c[1] & 0x3Fu) << 6) | (c[2] & 0x3Fu));
            }
            o += 4;
            i += 12;
        } else if ((b & 0xF0) == 0xE0 && i + 3 <= n && continuations(s + i + 1, 2)) {
            *o++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu));
            i += 3;
        } else if (b < 0x80) {
            if (i + 8 <= n && ascii_word<kStopAtBackslash>(load8(s + i))) {
                for (std::size_t k = 0; k < 8; ++k) {
                    o[k] = s[i + k];
                }
                o += 8;
                i += 8;
            } else if (kStopAtBackslash && b == '\\') {
                break;
            } else {
                *o++ = static_cast<char16_t>(b);
                i += 1;
            }
        } else if (b >= 0xC2 && b < 0xE0 && i + 2 <= n && continuations(s + i + 1, 1)) {
            *o++ = static_cast<char16_t>(((b & 0x1F) << 6) | (s[i + 1] & 0x3Fu));
            i += 2;
        } else if (b >= 0xF0 && b <= 0xF4 && i + 4 <= n && continuations(s + i + 1, 3)) {
            const std::uint32_t c = (((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
                                     (s[i + 3] & 0x3Fu)) -
                                    0x10000u;
            *o++ = static_cast<char16_t>(0xD800u + (c >> 10));
            *o++ = static_cast<char16_t>(0xDC00u + (c & 0x3FFu));
            i += 4;
        } else {
            break;
        }
    }
    return i;
}

// Texts up to this many bytes are decoded on the stack and copied once into a string of their
// length, rather than counted first: most message texts.
constexpr std::size_t kStackUnits = 1024;

// The text at its exact length, or false when kStopAtBackslash and the bytes hold a backslash.
// A malformed sequence is left to to_qstring.
template <bool kStopAtBackslash>
bool decode_exact(std::string_view utf8, QString& out) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t taken = 0;
    if (n <= kStackUnits) {
        char16_t units[kStackUnits];
        char16_t* o = units;
        taken = decode<kStopAtBackslash>(s, n, o);
        if (taken == n) {
            out = QString(reinterpret_cast<const QChar*>(units), static_cast<qsizetype>(o - units));
            return true;
        }
    } else {
        const std::size_t units = utf16_length(s, n);
        QString text(static_cast<qsizetype>(units), Qt::Uninitialized);
        char16_t* o = reinterpret_cast<char16_t*>(text.data());
        taken = decode<kStopAtBackslash>(s, n, o);
        if (taken == n && o == reinterpret_cast<char16_t*>(text.data()) + units) {
            out = std::move(text);
            return true;
        }
    }
    if (kStopAtBackslash && std::memchr(s + taken, '\\', n - taken) != nullptr) {
        return false;
    }
    out = to_qstring(utf8);
    return true;
}

}  // namespace

QString qstring_from_valid_utf8(std::string_view utf8) {
    QString out;
    decode_exact<false>(utf8, out);
    return out;
}

bool qstring_from_unescaped_utf8(std::string_view utf8, QString& out) {
    return decode_exact<true>(utf8, out);
}

}  // namespace tessomir
