// SPDX-License-Identifier: GPL-3.0-or-later
// x86-64 with GCC or Clang: AVX2 where the processor (and the system) offers it, asked once;
// the rest of the program keeps the baseline instruction set.
#include "core/wide_utf8.h"

#include <immintrin.h>

namespace tessomir {
namespace {

#define TESSOMIR_AVX2 __attribute__((target("avx2")))

// Bytes p[0..16) in the low half and q[0..16) in the high half.
TESSOMIR_AVX2 inline __m256i load_halves(const unsigned char* p, const unsigned char* q) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), 1);
}

// The four characters in the first twelve bytes of each half, one to a 32-bit lane (its three
// bytes at the bottom), or false when the bytes are no such characters (a lead 1110xxxx and two
// continuations 10xxxxxx each).
TESSOMIR_AVX2 inline bool lanes_of(__m256i halves, __m256i& lanes) {
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,   //
                                            0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    lanes = _mm256_shuffle_epi8(halves, spread);
    const __m256i shape = _mm256_and_si256(lanes, _mm256_set1_epi32(0xC0C0F0));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(shape, _mm256_set1_epi32(0x8080E0))) == -1;
}

// The UTF-16 unit of the character in each lane.
TESSOMIR_AVX2 inline __m256i units_of(__m256i lanes) {
    const __m256i high = _mm256_and_si256(_mm256_slli_epi32(lanes, 12), _mm256_set1_epi32(0xF000));
    const __m256i middle = _mm256_and_si256(_mm256_srli_epi32(lanes, 2), _mm256_set1_epi32(0xFC0));
    const __m256i low = _mm256_and_si256(_mm256_srli_epi32(lanes, 16), _mm256_set1_epi32(0x3F));
    return _mm256_or_si256(_mm256_or_si256(high, middle), low);
}

TESSOMIR_AVX2 std::size_t decode_avx2(const unsigned char* s, std::size_t n, char16_t* o) {
    std::size_t i = 0;
    // A block of 48 bytes reads 52.
    while (i + 52 <= n) {
        const unsigned char* p = s + i;
        __m256i first;    // characters 0-3 and 4-7
        __m256i second;   // characters 8-11 and 12-15
        if (!lanes_of(load_halves(p, p + 12), first) || !lanes_of(load_halves(p + 24, p + 36), second)) {
            break;
        }
        // The pack interleaves the halves: characters 0-3, 8-11, 4-7, 12-15, put back in order.
        const __m256i units = _mm256_permute4x64_epi64(_mm256_packus_epi32(units_of(first), units_of(second)), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), units);
        o += 16;
        i += 48;
    }
    return i;
}

bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

}  // namespace

std::size_t decode_three_byte_blocks(const unsigned char* s, std::size_t n, char16_t* o) {
    return has_avx2() ? decode_avx2(s, n, o) : 0;
}

}  // namespace tessomir
