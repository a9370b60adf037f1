/*
 * Adds the bits Thai costs beyond its letters: one charge for a letter misplaced among its
 * neighbours, and one for each run of Thai that holds no vowel.
 */
#include "thaicost.h"
#include "charclasses.h"

namespace {

bool is_thai_mark(char32_t c)
{
    return c == 0x0E31 || in(c, 0x0E34, 0x0E3A) || in(c, 0x0E47, 0x0E4E);
}

bool is_thai_consonant(char32_t c)
{
    return in(c, 0x0E01, 0x0E2E);
}

// Thai words hold vowels: letters or marks written before, above, below or after the consonants.
bool is_thai_vowel(char32_t c)
{
    return in(c, 0x0E24, 0x0E24) || in(c, 0x0E26, 0x0E26) || in(c, 0x0E30, 0x0E39) || in(c, 0x0E40, 0x0E44)
           || c == 0x0E2D || c == 0x0E27 || c == 0x0E22;
}

} // namespace

double thai_place_cost(char32_t before, char32_t c, char32_t after)
{
    double cost = 0;
    // A mark that follows another mark costs nothing, so a vowel mark with a tone mark stacked on
    // it passes.
    if (is_thai_mark(c) && !is_thai_consonant(before) && !is_thai_mark(before))
        cost += costs::misplaced_thai_mark;
    // U+0E40 to U+0E44 are written before the consonant they sound after, so one with no consonant
    // after it is charged.
    if (in(c, 0x0E40, 0x0E44) && !is_thai_consonant(after))
        cost += costs::misplaced_thai_mark;
    // Thai sets numbers apart from its words.
    return cost + costs::thai_glued_to_digit * (int(in(before, '0', '9')) + int(in(after, '0', '9')));
}

double thai_words_cost(const std::u32string &text)
{
    double cost = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Runs span all of U+0E01 to U+0E5B, Thai digits and signs included, so a run of Thai
        // digits alone pays the vowel-less charge once.
        if (!in(text[i], 0x0E01, 0x0E5B)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        bool vowel = false;
        for (; end < text.size() && in(text[end], 0x0E01, 0x0E5B); ++end)
            vowel = vowel || is_thai_vowel(text[end]);
        cost += vowel ? 0 : costs::thai_word_without_vowel;
        i = end;
    }
    return cost;
}
