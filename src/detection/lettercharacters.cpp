#include "lettercharacters.h"

#include <unicode/uchar.h>

#include <mutex>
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

const std::vector<Character> &first_blocks()
{
    static const std::vector<Character> kept = [] {
        std::vector<Character> built;
        for (char32_t k = 0; k < kept_characters; ++k)
            built.push_back(character_of(k));
        return built;
    }();
    return kept;
}

// Past the first blocks, each character is asked of ICU once and kept too.
// What they hold is the same for every caller; a caller on another thread
// waits for the one asking. An entry once made stays where it is.
const Character &other_character(char32_t c)
{
    static std::mutex asking;
    static std::unordered_map<char32_t, Character> others;
    const std::lock_guard<std::mutex> lock(asking);
    auto found = others.find(c);
    if (found == others.end())
        found = others.emplace(c, character_of(c)).first;
    return found->second;
}

} // namespace

const Character &character(char32_t c)
{
    return c < kept_characters ? first_blocks()[c] : other_character(c);
}
