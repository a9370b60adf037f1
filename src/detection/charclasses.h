#ifndef PERNORA_DETECTION_CHARCLASSES_H
#define PERNORA_DETECTION_CHARCLASSES_H

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>

// The costs are rough logarithms of how often each kind of character stands in
// text of its writing, in bits; what they must tell apart are readings of the
// same bytes, whose costs differ by tens of bits where one of them is wrong.
//
// What every writing's costs share: the kinds of characters, and what ASCII costs.

inline constexpr double impossible = std::numeric_limits<double>::infinity();

inline bool in(char32_t c, char32_t low, char32_t high)
{
    return c >= low && c <= high;
}

inline bool is_ascii_letter(char32_t c)
{
    return in(c | 0x20, 'a', 'z');
}

inline double ascii_cost(char32_t c)
{
    if (is_ascii_letter(c) || in(c, '0', '9'))
        return 5;
    if (c == ' ')
        return 3.5;
    if (c == '\n' || c == '\r' || c == '\t')
        return 4;
    return c < 0x20 || c == 0x7F ? 12 : 6;
}

inline bool is_ideograph(char32_t c)
{
    return in(c, 0x3400, 0x4DBF) || in(c, 0x4E00, 0x9FFF) || in(c, 0xF900, 0xFAFF) || in(c, 0x20000, 0x3FFFF);
}

inline bool is_kana(char32_t c)
{
    return in(c, 0x3041, 0x309F) || (in(c, 0x30A1, 0x30FF) && c != 0x30FB);
}

inline bool is_halfwidth_katakana(char32_t c)
{
    return in(c, 0xFF66, 0xFF9F);
}

inline bool is_cjk_punctuation(char32_t c)
{
    return in(c, 0x3000, 0x303F) || c == 0x30FB || in(c, 0xFF01, 0xFF0F) || in(c, 0xFF1A, 0xFF20)
        || in(c, 0xFF3B, 0xFF40) || in(c, 0xFF5B, 0xFF65);
}

// The marks that Chinese and Japanese text is full of: the ideographic space,
// commas, stops, brackets, the middle dot, the wave dash, the postal mark.
inline bool is_common_cjk_punctuation(char32_t c)
{
    static const std::u32string common = U"\u3000\u3001\u3002\u300C\u300D\u300E\u300F\u3010\u3011\u3012\u301C"
                                         U"\u30FB\uFF01\uFF08\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF5E";
    return common.find(c) != std::u32string::npos;
}

inline bool is_fullwidth_alphanumeric(char32_t c)
{
    return in(c, 0xFF10, 0xFF19) || in(c, 0xFF21, 0xFF3A) || in(c, 0xFF41, 0xFF5A);
}

// Code page 932's marks: ①, Ⅰ, ⅰ, ㈱, ㍻, №, ℡.
inline bool is_japanese_mark(char32_t c)
{
    return in(c, 0x2460, 0x24FF) || in(c, 0x2160, 0x217F) || in(c, 0x3200, 0x33FF) || c == 0x2116 || c == 0x2121;
}

inline bool is_private_use(char32_t c)
{
    return in(c, 0xE000, 0xF8FF);
}

// A word of ASCII letters costs the same in every reading that holds it, and
// about what a letter of the Latin languages costs; only a word with a letter
// above ASCII is weighed language by language.
inline constexpr double ascii_letter = 4.2;

inline double latin_letters_cost(const std::u32string &text)
{
    return ascii_letter * double(std::count_if(text.begin(), text.end(), is_ascii_letter));
}

// What a kanji or a mark costs more with an ASCII letter on neither, one or both sides.
inline constexpr double glued_cost[] = {0, 5, 12};

// How many of the characters either side of text[i] are ASCII letters.
inline int ascii_letters_beside(const std::u32string &text, std::size_t i)
{
    return int(i > 0 && is_ascii_letter(text[i - 1])) + int(i + 1 < text.size() && is_ascii_letter(text[i + 1]));
}

#endif
