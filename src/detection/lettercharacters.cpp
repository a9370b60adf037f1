#include "lettercharacters.h"

#include <unicode/uchar.h>

#include <unordered_map>
#include <vector>

namespace {

Character character_of(char32_t c)
{
    Character character;
    const UChar32 u = UChar32(c);
    character.letter = u_isalpha(u) || (U_GET_GC_MASK(u) & U_GC_M_MASK) != 0;
    character.upper = u_isupper(u);
    character.lower = u_islower(u);
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(u, &status);
    character.script = U_SUCCESS(status) ? script : USCRIPT_COMMON;
    character.lower_case = char32_t(u_tolower(u));
    character.costs = letter_cost(character.lower_case);
    return character;
}

constexpr char32_t kept_characters = 0x1000;

} // namespace

// Past the first blocks, each character is asked of ICU once and kept too.
// Process-wide state: one file is detected at a time.
const Character &character(char32_t c)
{
    static const std::vector<Character> kept = [] {
        std::vector<Character> built;
        for (char32_t k = 0; k < kept_characters; ++k)
            built.push_back(character_of(k));
        return built;
    }();
    if (c < kept_characters)
        return kept[c];
    static std::unordered_map<char32_t, Character> others;
    return others.try_emplace(c, character_of(c)).first->second;
}

bool is_letter(char32_t c)
{
    return character(c).letter;
}
