/*
 * Checks and decodes UTF-8 by the ranges of the Unicode Standard, table 3-7. utf8_sequence_length
 * judges one sequence at a time and reports a bad one as the negative length of its maximal
 * subpart. is_valid_utf8 and the decoder both skip the runs that valid_utf8_run_end accepts and
 * call utf8_sequence_length only where such a run stops. The decoder passes valid bytes on
 * unchanged and writes one U+FFFD for each bad subpart.
 */
#include "utf8.h"
#include "bytesink.h"
#include "fastpaths.h"
#include "utf8output.h"

#include <algorithm>

// Ranges are those of the Unicode Standard, table 3-7.
int utf8_sequence_length(const unsigned char *p, const unsigned char *end)
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    int length;
    // These bounds apply to the second byte only; the loop resets them after it. For example, E0
    // 80 fails at i = 1 because 0x80 < 0xA0, so it returns -1 and only the lead byte is replaced.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;   // overlong
        else if (lead == 0xED)
            high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;   // overlong
        else if (lead == 0xF4)
            high = 0x8F;  // past U+10FFFF
    } else {
        // Leads 0x80-0xC1 and 0xF5-0xFF can start no sequence, so the subpart is that one byte.
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        // Input that ends mid-sequence counts as a subpart too. For example, E2 82 at the end
        // returns -2.
        if (p + i == end || p[i] < low || p[i] > high)
            return -i;
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

bool is_valid_utf8(std::string_view bytes)
{
    auto p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto end = p + bytes.size();
    while ((p = valid_utf8_run_end(p, end)) < end) {
        const int length = utf8_sequence_length(p, end);
        if (length < 0)
            return false;
        p += length;
    }
    return true;
}

Utf8Character first_utf8_character(std::string_view bytes)
{
    const auto p = reinterpret_cast<const unsigned char *>(bytes.data());
    const int length = bytes.empty() ? 0 : utf8_sequence_length(p, p + bytes.size());
    if (length <= 0)
        return {0, 0};
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    char32_t value = length == 1 ? p[0] : p[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        value = value << 6 | (p[i] & 0x3F);
    return {value, std::size_t(length)};
}

namespace {

class Utf8Decoder : public Decoder
{
public:
    void decode(std::string_view input, ByteSink &out) override
    {
        auto p = reinterpret_cast<const unsigned char *>(input.data());
        const auto end = p + input.size();
        // A byte order mark is not text, so it is dropped.
        if (input.substr(0, 3) == "\xEF\xBB\xBF")
            p += 3;

        // Valid runs are handed on as they stand; only bad sequences are rewritten.
        const unsigned char *run = p;
        while (p < end) {
            const unsigned char *const piece_end = p + std::min<std::size_t>(std::size_t(end - p), utf8_check_piece);
            while (p < piece_end) {
                p = valid_utf8_run_end(p, piece_end);
                if (p == piece_end)
                    break;
                // One sequence at a time where the fast path stopped; it may reach past the piece.
                const int length = utf8_sequence_length(p, end);
                if (length > 0) {
                    p += length;
                    continue;
                }
                // The valid bytes before the bad subpart go out first, so the output keeps its
                // order.
                out.write(reinterpret_cast<const char *>(run), std::size_t(p - run));
                out.write(replacement_utf8, replacement_size);
                // The subpart is at least one byte long, so p always advances.
                p += -length;
                run = p;
            }
            out.write(reinterpret_cast<const char *>(run), std::size_t(p - run));
            run = p;
        }
    }
};

} // namespace

std::unique_ptr<Decoder> make_utf8_decoder()
{
    return std::make_unique<Utf8Decoder>();
}
