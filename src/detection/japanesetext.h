#ifndef PERNORA_DETECTION_JAPANESETEXT_H
#define PERNORA_DETECTION_JAPANESETEXT_H

#include <string_view>

// The Japanese encoding in which these bytes read as Japanese text, spelled as the detector
// spells it ("SHIFT_JIS", "EUC-JP", "ISO-2022-JP"), or nullptr when none does.
//
// Bytes read as Japanese text in an encoding when every sequence is a character of it (as its
// decoder here has them, with code page 932's and eucJP-ms's extensions) and the text holds what
// Japanese text holds: full-width kana, outweighing the rare kanji (JIS level 2, extensions) that
// Latin letters read as; or, without kana, as many kanji of JIS level 1 and code page 932's marks
// (①, ⅰ, ㈱) as rare kanji and half-width katakana, which never count for it. Where two encodings
// read so, a reading with kana wins over one without, and then the one that holds more of that.
//
// The kanji alone suffice only for bytes that no other encoding reads, such as a name that is
// not UTF-8: Polish "łę" or two Cyrillic letters read through EUC-JP as one kanji of level 1.
const char *japanese_encoding(std::string_view bytes);

#endif
