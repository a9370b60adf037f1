#ifndef PERNORA_DETECTION_LETTERCHARACTERS_H
#define PERNORA_DETECTION_LETTERCHARACTERS_H

#include "charclasses.h"
#include "letterlanguages.h"

#include <unicode/uscript.h>

// What the letters of the single-byte code pages are, kept for the first
// blocks of Unicode (Latin, Greek, Cyrillic, Hebrew, Arabic, Thai), as ICU
// would be asked for each letter of every reading otherwise.
struct Character
{
    bool letter = false;
    bool upper = false;
    bool lower = false;
    UScriptCode script = USCRIPT_COMMON;
    char32_t lower_case = 0;
    const ByLanguage *costs = nullptr;
};

const Character &character(char32_t c);

inline bool is_letter(char32_t c)
{
    // Most of the letters weighed are ASCII.
    return c < 0x80 ? is_ascii_letter(c) : character(c).letter;
}

#endif
