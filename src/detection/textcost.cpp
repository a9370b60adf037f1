/*
 * Prices a decoded reading as text of one writing, and as random bytes, in bits. text_cost turns
 * the UTF-8 into code points and hands them, with the limit, to the Japanese, letters, or Chinese
 * and Korean model. noise_cost gives the baseline that a reading must beat.
 */
#include "textcost.h"
#include "charclasses.h"
#include "cjkcost.h"
#include "codepoints.h"
#include "japanesecost.h"
#include "letterscost.h"

#include <algorithm>

double text_cost(std::string_view utf8, WritingSystem writing, double limit)
{
    // A reading that holds U+FFFD is ruled out before any model counts it.
    if (utf8.find("\xEF\xBF\xBD") != std::string_view::npos)
        return impossible;
    const std::u32string text = code_points(utf8);
    double cost;
    switch (writing) {
    case WritingSystem::Japanese:
        cost = japanese_cost(text, limit);
        break;
    case WritingSystem::Letters:
        cost = letters_cost(text, limit);
        break;
    default:
        cost = chinese_or_korean_cost(text, writing, limit);
    }
    return cost > limit ? impossible : cost;
}

double noise_cost(std::size_t bytes, std::string_view utf8)
{
    double cost = 0;
    std::size_t ascii = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            cost += ascii_cost(byte);
            ++ascii;
        }
    }
    // With 10 bytes whose reading holds 4 ASCII characters, the other 6 bytes cost 48 bits on top
    // of those 4 characters' own costs; min stops the unsigned subtraction from wrapping.
    return cost + 8 * double(bytes - std::min(bytes, ascii));
}
