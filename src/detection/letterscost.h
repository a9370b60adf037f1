#ifndef PERNORA_DETECTION_LETTERSCOST_H
#define PERNORA_DETECTION_LETTERSCOST_H

#include <string>

// What text costs as letters of a single-byte code page, in bits (see
// text_cost), in the language that fits it best; counted no further than just
// past limit.
double letters_cost(const std::u32string &text, double limit);

#endif
