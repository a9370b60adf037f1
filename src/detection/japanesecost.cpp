#include "japanesecost.h"
#include "charclasses.h"
#include "commonkanji.h"

namespace {

// Half-width katakana are runs of syllables: a voicing mark follows a kana
// that takes it, a small kana or a long-vowel mark follows another.
bool takes_voicing(char32_t c)
{
    return c == 0xFF73 || in(c, 0xFF76, 0xFF84) || in(c, 0xFF8A, 0xFF8E);
}

bool follows_a_kana(char32_t c)
{
    return in(c, 0xFF67, 0xFF70) || c == 0xFF9E || c == 0xFF9F;
}

// The half-width kana before ﾀ (ｦ to ｿ, the vowels, the small kana and ｰ
// among them) are bytes A6-BF, where no Cyrillic or Greek capital falls.
bool is_before_ta(char32_t c)
{
    return in(c, 0xFF66, 0xFF7F);
}

double halfwidth_katakana_cost(const std::u32string &text, std::size_t i)
{
    const char32_t c = text[i];
    const char32_t before = i > 0 ? text[i - 1] : U' ';
    double cost = 6.5;
    if (follows_a_kana(c) && !is_halfwidth_katakana(before))
        cost += 10;
    else if (c == 0xFF9E && !takes_voicing(before))
        cost += 10;
    else if (c == 0xFF9F && !in(before, 0xFF8A, 0xFF8E))
        cost += 10;
    const char32_t after = i + 1 < text.size() ? text[i + 1] : U' ';
    if (!is_halfwidth_katakana(before) && !is_halfwidth_katakana(after))
        cost += 6;   // a lone one
    if (is_ascii_letter(before) || is_ascii_letter(after))
        cost += 6;   // glued to a Latin word
    return cost;
}

double japanese_character_cost(char32_t c)
{
    if (is_kana(c))
        return c >= 0x30A0 ? 8 : 7;
    if (c == 0x3005)   // 々 repeats the kanji before it
        return 10;
    if (is_ideograph(c))
        return is_common_kanji(c) ? 11 : in(c, 0xF900, 0xFAFF) ? 14 : 16;
    if (is_cjk_punctuation(c))
        return is_common_cjk_punctuation(c) ? 7 : 11;
    if (is_fullwidth_alphanumeric(c))
        return 9;
    if (is_japanese_mark(c))
        return 12;
    return is_private_use(c) ? 20 : 13;
}

} // namespace

double japanese_cost(const std::u32string &text, double limit)
{
    double cost = 0;
    int halfwidth = 0;
    bool before_ta = false;
    for (std::size_t i = 0; i < text.size() && cost <= limit; ++i) {
        const char32_t c = text[i];
        if (is_ascii_letter(c)) {
            continue;
        } else if (c < 0x80) {
            cost += ascii_cost(c);
        } else if (is_halfwidth_katakana(c)) {
            cost += halfwidth_katakana_cost(text, i);
            ++halfwidth;
            before_ta = before_ta || is_before_ta(c);
        } else {
            cost += japanese_character_cost(c);
            // Japanese text seldom glues a kanji or a mark to a Latin word, and
            // hardly ever into one; a Latin letter and an accented one read as
            // one double-byte character do.
            if (!is_kana(c))
                cost += glued_cost[ascii_letters_beside(text, i)];
        }
    }
    // Cyrillic and Greek capitals read as half-width katakana are all ﾀ to ﾟ;
    // names and words of Japanese hardly ever are (ﾏｸﾍﾞｽ ﾊｼﾞﾒ is not).
    if (halfwidth >= 8 && !before_ta)
        cost += 3 * halfwidth;
    return cost + latin_letters_cost(text);
}
