#ifndef PERNORA_DETECTION_COMMONKANJI_H
#define PERNORA_DETECTION_COMMONKANJI_H

// Where c stands among the kanji of everyday Japanese writing (the Jōyō list
// and those allowed in given names, KANJIDIC's grades 1 to 10, and the 2,501
// that newspapers use most): its rank by frequency, 1 for the most frequent,
// ranked_kanji + 1 for one of the lists that newspapers seldom use, and 0 for
// any other character. Japanese text is nearly all such kanji, the most
// frequent most; Latin or Chinese text read as Japanese, or Korean read as
// EUC-JP, gives any kanji of the tables, frequent ones only by chance.
int common_kanji_rank(char32_t c);

inline constexpr int ranked_kanji = 2501;

#endif
