#ifndef PERNORA_DETECTION_JAPANESECOST_H
#define PERNORA_DETECTION_JAPANESECOST_H

#include <string>

// What text costs as Japanese, in bits (see text_cost), counted no further than
// just past limit.
double japanese_cost(const std::u32string &text, double limit);

#endif
