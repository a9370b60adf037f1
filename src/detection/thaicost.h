#ifndef PERNORA_DETECTION_THAICOST_H
#define PERNORA_DETECTION_THAICOST_H

#include <string>

// What Thai text costs beyond its letters, in bits, as its readings are
// weighed among the single-byte code pages' letters.

// A Thai letter by its neighbours: a vowel or tone mark above or below that
// follows no consonant, a vowel written before one that precedes none, a
// digit glued to it.
double thai_place_cost(char32_t before, char32_t c, char32_t after);

// The runs of Thai letters that hold no vowel, which no Thai word is.
double thai_words_cost(const std::u32string &text);

#endif
