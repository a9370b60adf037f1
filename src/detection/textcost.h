#ifndef PERNORA_DETECTION_TEXTCOST_H
#define PERNORA_DETECTION_TEXTCOST_H

#include "writingsystem.h"

#include <limits>
#include <string_view>

// What a reading of some bytes, decoded to UTF-8, costs as text of a writing,
// in bits: about the information a model of that writing needs to spell it,
// so that the likelier of two readings of the same bytes costs less. Each
// character costs by how often text of the writing holds it (the kanji of
// everyday Japanese, the characters that GB2312, Big5 and KS X 1001 put first,
// the letters of each language by their frequency), and more where it stands
// where such text does not put it: a kanji glued to ASCII letters, a voicing
// mark after a kana that takes none, an accented letter among letters of
// another script. Infinite where the reading holds a character that no text
// holds (U+FFFD, a C1 control), or where it would cost more than limit: every
// character costs bits, none gives them back, so the count stops there.
double text_cost(std::string_view utf8, WritingSystem writing,
                 double limit = std::numeric_limits<double>::infinity());

// What bytes whose reading is utf8 cost as no text at all: eight bits for each
// byte that its characters above ASCII are made of, and its ASCII as ASCII. A
// reading that costs more is no likelier than random bytes.
double noise_cost(std::size_t bytes, std::string_view utf8);

#endif
