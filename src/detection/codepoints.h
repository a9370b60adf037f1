#ifndef PERNORA_DETECTION_CODEPOINTS_H
#define PERNORA_DETECTION_CODEPOINTS_H

#include <string>
#include <string_view>

// The code points of valid UTF-8, as the decoders write it.
std::u32string code_points(std::string_view utf8);

#endif
