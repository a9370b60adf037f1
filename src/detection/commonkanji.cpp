#include "commonkanji.h"
#include "codepoints.h"

#include <vector>

namespace {

constexpr char32_t first_kanji = 0x4E00;
constexpr char32_t last_kanji = 0x9FFF;

std::vector<bool> common_kanji()
{
    static const char list[] =
#include "commonkanji.inc"
        ;
    std::vector<bool> common(last_kanji - first_kanji + 1);
    for (const char32_t c : code_points(list)) {
        if (c >= first_kanji && c <= last_kanji)
            common[c - first_kanji] = true;
    }
    return common;
}

} // namespace

bool is_common_kanji(char32_t c)
{
    static const std::vector<bool> common = common_kanji();
    return c >= first_kanji && c <= last_kanji && common[c - first_kanji];
}
