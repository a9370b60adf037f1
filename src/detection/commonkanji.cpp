/*
 * Builds a table of frequency ranks for the kanji block 0x4E00-0x9FFF from the embedded list,
 * once, and answers every lookup from it.
 */
#include "commonkanji.h"
#include "codepoints.h"

#include <vector>

namespace {

constexpr char32_t first_kanji = 0x4E00;
constexpr char32_t last_kanji = 0x9FFF;

std::vector<short> kanji_ranks()
{
    static const char list[] =
#include "commonkanji.inc"
        ;
    std::vector<short> ranks(last_kanji - first_kanji + 1);
    int rank = 1;
    for (const char32_t c : code_points(list)) {
        // After the first line break, every listed kanji gets ranked_kanji + 1, as does any kanji
        // past the 2,501st.
        if (c == U'\n')
            rank = ranked_kanji + 1;
        else if (c >= first_kanji && c <= last_kanji)
            ranks[c - first_kanji] = short(rank <= ranked_kanji ? rank++ : rank);
    }
    return ranks;
}

} // namespace

int common_kanji_rank(char32_t c)
{
    static const std::vector<short> ranks = kanji_ranks();
    return c >= first_kanji && c <= last_kanji ? ranks[c - first_kanji] : 0;
}
