#ifndef PERNORA_DETECTION_CJKCOST_H
#define PERNORA_DETECTION_CJKCOST_H

#include "writing.h"

#include <string>
#include <string_view>

// What text costs as Chinese or Korean, in bits (see text_cost), counted no
// further than just past limit.
double chinese_or_korean_cost(const std::u32string &text, Writing writing, double limit);

// Whether the characters of a Chinese or Korean reading are all among those its
// code page puts first (GB2312's level 1, Big5's of frequent use, KS X 1001's
// syllables), as short text of that language mostly is: no kana, no rare
// characters.
bool holds_only_first_characters(std::string_view utf8, Writing writing);

#endif
