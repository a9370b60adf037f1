#ifndef PERNORA_DETECTION_CHARCLASSES_H
#define PERNORA_DETECTION_CHARCLASSES_H

#include "costs.h"

#include <algorithm>
#include <cstddef>
#include <string>

// The one model of characters that every writing's costs, the check for
// Japanese text and the kinds of the Japanese tables share: the kinds of
// characters, and what ASCII costs in any writing.

using costs::impossible;

inline bool in(char32_t c, char32_t low, char32_t high)
{
    return c >= low && c <= high;
}

inline bool is_ascii_letter(char32_t c)
{
    return in(c | 0x20, 'a', 'z');
}

// The controls that files of text hold: the tab, the line and page breaks,
// the escape of ISO-2022 and of terminal colours, and the end-of-file mark
// of DOS.
inline bool is_text_control(char32_t c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == 0x1B || c == 0x1A;
}

// Any other control but a stray NUL (after a header, at the end of a C
// string) is what binary files hold, not text.
inline double ascii_cost(char32_t c)
{
    if (is_ascii_letter(c) || in(c, '0', '9'))
        return costs::ascii_alphanumeric;
    if (c == ' ')
        return costs::space;
    if (c == '\n' || c == '\r' || c == '\t')
        return costs::line_break_or_tab;
    if (c < 0x20 || c == 0x7F)
        return is_text_control(c) || c == 0 ? costs::text_control : impossible;
    return costs::ascii_sign;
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

// Only a word with a letter above ASCII is weighed language by language.
inline double latin_letters_cost(const std::u32string &text)
{
    return costs::ascii_letter * double(std::count_if(text.begin(), text.end(), is_ascii_letter));
}

// How many of the characters either side of text[i] are ASCII letters.
inline int ascii_letters_beside(const std::u32string &text, std::size_t i)
{
    return int(i > 0 && is_ascii_letter(text[i - 1])) + int(i + 1 < text.size() && is_ascii_letter(text[i + 1]));
}

inline double glued_cost(const std::u32string &text, std::size_t i)
{
    return costs::glued[ascii_letters_beside(text, i)];
}

// Text of a writing of ideographs: ASCII as in any writing, its words of
// letters at the end, and each other character as the writing's
// character_cost(text, i) has it; counted only as far as limit.
template <class CharacterCost>
double ideographic_text_cost(const std::u32string &text, double limit, CharacterCost &&character_cost)
{
    double cost = 0;
    for (std::size_t i = 0; i < text.size() && cost <= limit; ++i) {
        const char32_t c = text[i];
        if (!is_ascii_letter(c))
            cost += c < 0x80 ? ascii_cost(c) : character_cost(text, i);
    }
    return cost + latin_letters_cost(text);
}

#endif
