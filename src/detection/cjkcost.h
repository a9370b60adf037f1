#ifndef PERNORA_DETECTION_CJKCOST_H
#define PERNORA_DETECTION_CJKCOST_H

#include "writingsystem.h"

#include <string>

// What text costs as Chinese or Korean, in bits (see text_cost), counted no
// further than just past limit.
double chinese_or_korean_cost(const std::u32string &text, WritingSystem writing, double limit);

#endif
