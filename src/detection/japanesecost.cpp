#include "japanesecost.h"
#include "charclasses.h"
#include "commonkanji.h"

#include <algorithm>
#include <cmath>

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

// The small ｬ, ｭ and ｮ make a syllable with a kana of the i row before them
// (ｷｬ, ｼｭ, ﾁｮ), or with its voicing mark (ｷﾞｮ).
bool takes_small_y(char32_t before, char32_t two_before)
{
    static const std::u32string i_row = U"ｷｼﾁﾆﾋﾐﾘ";
    if (before == 0xFF9E || before == 0xFF9F)
        before = two_before;
    return i_row.find(before) != std::u32string::npos;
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
    double cost = costs::halfwidth_katakana;
    const char32_t two_before = i > 1 ? text[i - 2] : U' ';
    if ((follows_a_kana(c) && !is_halfwidth_katakana(before)) || (c == 0xFF9E && !takes_voicing(before))
        || (c == 0xFF9F && !in(before, 0xFF8A, 0xFF8E)) || (in(c, 0xFF6C, 0xFF6E) && !takes_small_y(before, two_before)))
        cost += costs::misplaced_halfwidth_mark;
    const char32_t after = i + 1 < text.size() ? text[i + 1] : U' ';
    if (!is_halfwidth_katakana(before) && !is_halfwidth_katakana(after))
        cost += costs::lone_halfwidth_katakana;
    if (is_ascii_letter(before) || is_ascii_letter(after))
        cost += costs::halfwidth_glued_to_latin;
    return cost;
}

// A kanji by its rank among those newspapers use, as their frequencies fall
// with the rank (Zipf's law).
double kanji_cost(char32_t c)
{
    const int rank = common_kanji_rank(c);
    if (rank == 0)
        return in(c, 0xF900, 0xFAFF) ? costs::compatibility_kanji : costs::rare_kanji;
    return std::min(std::log2(double(rank)) + costs::kanji_by_rank, costs::common_kanji);
}

double japanese_character_cost(char32_t c)
{
    if (is_kana(c))
        return c >= 0x30A0 ? costs::katakana : costs::hiragana;
    if (c == 0x3005)   // 々 repeats the kanji before it
        return costs::iteration_mark;
    if (is_ideograph(c))
        return kanji_cost(c);
    if (is_cjk_punctuation(c))
        return is_common_cjk_punctuation(c) ? costs::common_cjk_punctuation : costs::cjk_punctuation;
    if (is_fullwidth_alphanumeric(c))
        return costs::fullwidth_alphanumeric;
    if (is_japanese_mark(c))
        return costs::japanese_mark;
    return is_private_use(c) ? costs::private_use : costs::other_character;
}

} // namespace

double japanese_cost(const std::u32string &text, double limit)
{
    int halfwidth = 0;
    bool before_ta = false;
    const double cost = ideographic_text_cost(text, limit, [&](const std::u32string &characters, std::size_t i) {
        const char32_t c = characters[i];
        if (is_halfwidth_katakana(c)) {
            ++halfwidth;
            before_ta = before_ta || is_before_ta(c);
            return halfwidth_katakana_cost(characters, i);
        }
        return japanese_character_cost(c) + (is_kana(c) ? 0 : glued_cost(characters, i));
    });
    // Cyrillic and Greek capitals read as half-width katakana are all ﾀ to ﾟ;
    // names and words of Japanese hardly ever are (ﾏｸﾍﾞｽ ﾊｼﾞﾒ is not).
    return halfwidth >= 8 && !before_ta ? cost + costs::halfwidth_all_after_ta * halfwidth : cost;
}
