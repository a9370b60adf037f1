#ifndef PERNORA_DETECTION_LETTERLANGUAGES_H
#define PERNORA_DETECTION_LETTERLANGUAGES_H

#include <array>
#include <cstddef>

// The languages of the single-byte code pages, by their letters and by the
// pairs their accented letters stand in (letterfrequency.inc and
// letterpairs.inc, which letterfrequency.py and letterpairs.py write).
inline constexpr std::size_t language_count = 37;

using ByLanguage = std::array<float, language_count>;

// Whether the language writes the Latin alphabet.
bool is_latin_language(std::size_t language);

// The same for every language at once, for the sums over them all.
const std::array<bool, language_count> &latin_languages();

// What a lower-case letter costs in each language, in bits, or nullptr where
// no language writes it; an ASCII letter in a language of another alphabet
// as in the Latin ones on the average, for the names and words its text
// leaves untranslated.
const ByLanguage *letter_cost(char32_t lower);

// Adds what the letter second costs after first to each language's cost; a
// space stands for a word's start and end.
void add_pair_cost(char32_t first, char32_t second, ByLanguage &cost);

#endif
