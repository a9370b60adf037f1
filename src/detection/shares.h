#ifndef PERNORA_DETECTION_SHARES_H
#define PERNORA_DETECTION_SHARES_H

#include <vector>

// How often a character stands in the running text of a language or writing,
// as the generated tables give it.
struct CharacterShare
{
    char32_t character;
    int per_100000;
};

// A language or writing by its locale code, and its characters, most
// frequent first.
struct Shares
{
    const char *code;
    std::vector<CharacterShare> characters;
};

#endif
