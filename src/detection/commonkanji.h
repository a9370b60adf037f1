#ifndef PERNORA_DETECTION_COMMONKANJI_H
#define PERNORA_DETECTION_COMMONKANJI_H

// Whether c is a kanji of everyday Japanese writing: one of the Jōyō list or of
// those allowed in given names (KANJIDIC's grades 1 to 10). Japanese text is
// nearly all such kanji; Latin or Chinese text read as Japanese, or Korean
// read as EUC-JP, gives any kanji of the tables, these only by chance.
bool is_common_kanji(char32_t c);

#endif
