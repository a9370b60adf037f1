#ifndef PERNORA_DETECTION_JAPANESEKINDS_H
#define PERNORA_DETECTION_JAPANESEKINDS_H

#include <vector>

// What a character of a Japanese reading is, as the check whether bytes read
// as Japanese text counts it.
enum class JapaneseKind : unsigned char {
    Invalid,       // no character, or none that Japanese text holds
    Kana,          // full-width hiragana and katakana
    CommonKanji,   // JIS level 1
    RareKanji,     // JIS level 2 and the extensions
    Mark,          // code page 932's additions: ①, Ⅰ, ⅰ, ㈱, №, ℡
    Other,         // full-width punctuation, letters, digits, box drawing
    UserDefined,   // private use
};

// The kind of each character of the Japanese encodings, taken from the
// decoders themselves, so that a reading counts as valid exactly where the
// copy will hold no U+FFFD. Built once, on first use.
struct JapaneseKinds
{
    std::vector<JapaneseKind> shift_jis;   // by lead << 8 | trail
    std::vector<JapaneseKind> jis0208;     // by cell, as EUC-JP and ISO-2022-JP have them
    std::vector<JapaneseKind> jis0212;
};
const JapaneseKinds &japanese_kinds();

#endif
