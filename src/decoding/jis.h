#ifndef PERNORA_DECODING_JIS_H
#define PERNORA_DECODING_JIS_H

#include "cells94.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// What the JIS encodings share, for their decoders and for telling whether
// bytes read as Japanese text: the 94x94 cells of JIS X 0208 and JIS X 0212
// (see cells94.h), where Shift_JIS places a row, and the escape sequences of
// ISO-2022-JP.

// JIS row and column (0x21-0x7E each) to the Shift_JIS bytes of the same cell.
inline std::array<char, 2> shift_jis_bytes(int row_byte, int col_byte)
{
    const int row = row_byte - 0x20;
    const int col = col_byte - 0x20;
    const int lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
    const int trail = row % 2 ? col + (col <= 63 ? 0x3F : 0x40) : col + 0x9E;
    return {char(lead), char(trail)};
}

// The JIS row (from 1) of a Shift_JIS pair; past 94 for the leads 0xF0-0xFC
// beyond JIS X 0208.
inline int shift_jis_row(int lead, int trail)
{
    return 2 * (lead - (lead <= 0x9F ? 0x81 : 0xC1)) + (trail >= 0x9F ? 2 : 1);
}

// The Japanese characters above ASCII by the shape of their bytes, as the
// decoders read them and the detection counts them.
enum class JisShape {
    None,
    Jis0208,
    HalfwidthKatakana,
    Jis0212
};

struct JisCharacter
{
    JisShape shape;
    std::size_t size;   // in bytes; 0 where the bytes make no character
};

inline bool is_shift_jis_lead(unsigned char byte)
{
    return in_range(byte, 0x81, 0x9F) || in_range(byte, 0xE0, 0xFC);
}

// A Shift_JIS character at p: a half-width katakana, or a lead and a trail
// byte (JIS X 0208, and code page 932's extensions and user-defined rows).
inline JisCharacter shift_jis_character(const unsigned char *p, const unsigned char *end)
{
    if (in_range(p[0], 0xA1, 0xDF))
        return {JisShape::HalfwidthKatakana, 1};
    if (end - p >= 2 && is_shift_jis_lead(p[0]) && in_range(p[1], 0x40, 0xFC) && p[1] != 0x7F)
        return {JisShape::Jis0208, 2};
    return {JisShape::None, 0};
}

// An EUC-JP character at p: a JIS X 0208 pair, a half-width katakana after
// SS2, or a JIS X 0212 pair after SS3.
inline JisCharacter euc_jp_character(const unsigned char *p, const unsigned char *end)
{
    if (end - p >= 2 && in_range(p[0], 0xA1, 0xFE) && in_range(p[1], 0xA1, 0xFE))
        return {JisShape::Jis0208, 2};
    if (end - p >= 2 && p[0] == 0x8E && in_range(p[1], 0xA1, 0xDF))
        return {JisShape::HalfwidthKatakana, 2};
    if (end - p >= 3 && p[0] == 0x8F && in_range(p[1], 0xA1, 0xFE) && in_range(p[2], 0xA1, 0xFE))
        return {JisShape::Jis0212, 3};
    return {JisShape::None, 0};
}

// The sets ISO-2022-JP switches between. JIS Roman is ASCII with a yen sign
// and an overline for the backslash and the tilde.
enum class JisSet {
    Ascii,
    Roman,
    Katakana,
    Jis0208,
    Jis0212
};

// Length of the escape sequence after an ESC at p, having switched set; 0 if unknown.
inline std::size_t iso_2022_jp_escape(const unsigned char *p, const unsigned char *end, JisSet &set)
{
    struct Escape
    {
        std::string_view bytes;
        std::optional<JisSet> set;
    };   // no set: the set stays
    // clang-format off
    static constexpr Escape escapes[] = {
        {"(B", JisSet::Ascii}, {"(J", JisSet::Roman}, {"(H", JisSet::Roman}, {"(I", JisSet::Katakana},
        {"$@", JisSet::Jis0208}, {"$B", JisSet::Jis0208}, {"$(B", JisSet::Jis0208}, {"$(D", JisSet::Jis0212},
        // "ESC & @" announces the 1990 edition of JIS X 0208 before "ESC $ B".
        {"&@", std::nullopt},
    };
    // clang-format on
    const std::string_view rest(reinterpret_cast<const char *>(p), std::size_t(end - p));
    for (const Escape &escape : escapes) {
        if (rest.substr(0, escape.bytes.size()) == escape.bytes) {
            if (escape.set)
                set = *escape.set;
            return escape.bytes.size();
        }
    }
    return 0;
}

#endif
