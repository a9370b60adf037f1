#include "fastpaths.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

bool is_shift(unsigned char byte)
{
    return byte == 0x1B || byte == 0x0E || byte == 0x0F;
}

// Skips whole blocks of bytes that need no look: 16 at a time with SSE2, or
// 8 in a machine word elsewhere (where shifts are left to the byte loop).
const unsigned char *skip_plain_blocks(const unsigned char *p, const unsigned char *end, bool stop_at_shifts)
{
#if defined(__x86_64__)
    while (end - p >= 16) {
        __m128i stops = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        if (stop_at_shifts) {
            const __m128i esc = _mm_cmpeq_epi8(stops, _mm_set1_epi8(0x1B));
            const __m128i so = _mm_cmpeq_epi8(stops, _mm_set1_epi8(0x0E));
            const __m128i si = _mm_cmpeq_epi8(stops, _mm_set1_epi8(0x0F));
            stops = _mm_or_si128(stops, _mm_or_si128(esc, _mm_or_si128(so, si)));
        }
        // movemask reads the top bit of each byte: set for non-ASCII and for the shifts.
        const int mask = _mm_movemask_epi8(stops);
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#else
    while (!stop_at_shifts && end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word & 0x8080808080808080u)
            return p;
        p += 8;
    }
#endif
    return p;
}

// Lead bytes whose sequences need no range check beyond "continuation bytes follow":
// 1 for ASCII, 2 for C2-DF, 3 for E1-EC and EE-EF; 0 for everything else.
constexpr auto fast_length = [] {
    std::array<unsigned char, 256> table = {};
    for (int b = 0; b < 256; ++b)
        table[std::size_t(b)] = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF)            ? 2
                                           : (b >= 0xE1 && b <= 0xEF && b != 0xED) ? 3
                                                                                   : 0;
    return table;
}();

// The portable path: ASCII in blocks, then one common sequence at a time,
// checked against a single 32-bit load (bytes in little-endian order).
const unsigned char *valid_utf8_run_end_portable(const unsigned char *p, const unsigned char *end)
{
    while (end - p >= 4) {
        p = skip_plain_blocks(p, end, false);
        if (end - p < 4)
            break;
        std::uint32_t word;
        std::memcpy(&word, p, sizeof word);
        if ((word & 0x80808080u) == 0) {
            p += 4;
            continue;
        }
        const int fast = fast_length[*p];
        if (fast == 3 && (word & 0x00C0C000u) == 0x00808000u)
            p += 3;
        else if (fast == 2 && (word & 0x0000C000u) == 0x00008000u)
            p += 2;
        else if (fast == 1)
            ++p;
        else
            break;
    }
    return p;
}

#if defined(__x86_64__)

// Backs q up to the start of a sequence that the bytes before q leave unfinished.
const unsigned char *last_boundary(const unsigned char *start, const unsigned char *q)
{
    for (int back = 1; back <= 3 && q - back >= start; ++back) {
        const unsigned char byte = q[-back];
        if ((byte & 0xC0) == 0x80)
            continue;
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3
                                          : byte >= 0xC0   ? 2
                                                           : 1;
        return length > back ? q - back : q;
    }
    return q;
}

// 32 bytes at a time, after the lookup-table method of Keiser and Lemire
// ("Validating UTF-8 in less than one instruction per byte", 2021): each byte
// pair is classified by three table lookups on the high nibble of the first
// byte, its low nibble and the high nibble of the second, and the bits left
// standing name an error; a third or fourth byte must be a continuation.
constexpr std::uint8_t too_short = 1 << 0;   // lead or ASCII, then a lead or ASCII where a continuation must be
constexpr std::uint8_t too_long = 1 << 1;    // ASCII, then a continuation
constexpr std::uint8_t overlong_3 = 1 << 2;  // E0 80..9F
constexpr std::uint8_t too_large = 1 << 3;   // F4 90..BF, F5..FF
constexpr std::uint8_t surrogate = 1 << 4;   // ED A0..BF
constexpr std::uint8_t overlong_2 = 1 << 5;  // C0, C1
// Nine kinds of error in eight bits: these two share one. Only whether any bit
// survives matters, never which, and here the bit survives just where one of
// the two holds: both need a first byte F_ and a second 8_, and the first
// byte's low nibble carries it for F0 (overlong_4) and F5..FF (too_large_1000) alone.
constexpr std::uint8_t too_large_1000 = 1 << 6;  // F5..FF 80..8F
constexpr std::uint8_t overlong_4 = 1 << 6;      // F0 80..8F
constexpr std::uint8_t two_continuations = 1 << 7;
constexpr std::uint8_t carry = too_short | too_long | two_continuations;

__attribute__((target("avx2"))) __m256i lookup(__m256i nibbles, const std::uint8_t (&table)[16])
{
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i *>(table));
    return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(half), nibbles);
}

__attribute__((target("avx2"))) __m256i high_nibbles(__m256i bytes)
{
    return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}

// The 32 bytes that end `shift` bytes before the end of input, across prev and input.
template <int shift>
__attribute__((target("avx2"))) __m256i previous(__m256i input, __m256i prev)
{
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(prev, input, 0x21), 16 - shift);
}

__attribute__((target("avx2"))) __m256i block_errors(__m256i input, __m256i prev)
{
    static const std::uint8_t first_high[16] = {
        too_long, too_long, too_long, too_long, too_long, too_long, too_long, too_long,
        two_continuations, two_continuations, two_continuations, two_continuations,
        too_short | overlong_2, too_short, too_short | overlong_3 | surrogate,
        too_short | too_large | too_large_1000 | overlong_4};
    static const std::uint8_t first_low[16] = {
        carry | overlong_3 | overlong_2 | overlong_4, carry | overlong_2, carry, carry,
        carry | too_large, carry | too_large | too_large_1000, carry | too_large | too_large_1000,
        carry | too_large | too_large_1000, carry | too_large | too_large_1000, carry | too_large | too_large_1000,
        carry | too_large | too_large_1000, carry | too_large | too_large_1000, carry | too_large | too_large_1000,
        carry | too_large | too_large_1000 | surrogate, carry | too_large | too_large_1000,
        carry | too_large | too_large_1000};
    static const std::uint8_t second_high[16] = {
        too_short, too_short, too_short, too_short, too_short, too_short, too_short, too_short,
        too_long | overlong_2 | two_continuations | overlong_3 | too_large_1000 | overlong_4,
        too_long | overlong_2 | two_continuations | overlong_3 | too_large,
        too_long | overlong_2 | two_continuations | surrogate | too_large,
        too_long | overlong_2 | two_continuations | surrogate | too_large,
        too_short, too_short, too_short, too_short};

    const __m256i prev1 = previous<1>(input, prev);
    const __m256i special = _mm256_and_si256(
        _mm256_and_si256(lookup(high_nibbles(prev1), first_high),
                         lookup(_mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)), first_low)),
        lookup(high_nibbles(input), second_high));
    // Where two continuations meet, the first of them must be a second or third byte.
    const __m256i third = _mm256_subs_epu8(previous<2>(input, prev), _mm256_set1_epi8(char(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(previous<3>(input, prev), _mm256_set1_epi8(char(0xF0 - 0x80)));
    const __m256i must_continue = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    return _mm256_xor_si256(must_continue, special);
}

__attribute__((target("avx2"))) const unsigned char *valid_utf8_run_end_avx2(const unsigned char *p,
                                                                             const unsigned char *end)
{
    const unsigned char *const start = p;
    __m256i prev = _mm256_setzero_si256();
    while (end - p >= 32) {
        const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i errors = block_errors(input, prev);
        if (!_mm256_testz_si256(errors, errors))
            break;
        prev = input;
        p += 32;
    }
    return last_boundary(start, p);
}

#endif

} // namespace

const unsigned char *ascii_run_end(const unsigned char *p, const unsigned char *end)
{
    p = skip_plain_blocks(p, end, false);
    while (p < end && *p < 0x80)
        ++p;
    return p;
}

const unsigned char *unshifted_ascii_run_end(const unsigned char *p, const unsigned char *end)
{
    p = skip_plain_blocks(p, end, true);
    while (p < end && *p < 0x80 && !is_shift(*p))
        ++p;
    return p;
}

std::size_t pack_ascii_utf16(const unsigned char *p, const unsigned char *end, bool little, char *out,
                             std::size_t max)
{
    const std::size_t units = std::min(std::size_t(end - p) / 2, max);
    std::size_t n = 0;
#if defined(__x86_64__)
    const __m128i high_bits = _mm_set1_epi16(little ? short(0xFF80) : short(0x80FF));
    while (units - n >= 8) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2 * n));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(block, high_bits), _mm_setzero_si128())) != 0xFFFF)
            break;
        if (!little)
            block = _mm_srli_epi16(block, 8);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + n), _mm_packus_epi16(block, block));
        n += 8;
    }
#endif
    for (; n < units; ++n) {
        const unsigned char low = p[2 * n + (little ? 0 : 1)];
        if (p[2 * n + (little ? 1 : 0)] != 0 || low >= 0x80)
            break;
        out[n] = char(low);
    }
    return n;
}

const unsigned char *valid_utf8_run_end(const unsigned char *p, const unsigned char *end)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        // Text before the first block with an error, and its tail, which the
        // portable path takes byte by byte.
        p = valid_utf8_run_end_avx2(p, end);
    }
#endif
    return valid_utf8_run_end_portable(p, end);
}
