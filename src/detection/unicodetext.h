#ifndef PERNORA_DETECTION_UNICODETEXT_H
#define PERNORA_DETECTION_UNICODETEXT_H

#include <string>
#include <string_view>

// The label of a file whose bytes alone tell its encoding, before any detector
// runs: "UTF-8" for valid UTF-8 with bytes beyond ASCII, and "UTF-16LE",
// "UTF-16BE", "UTF-32LE" or "UTF-32BE" for text without a byte-order mark
// whose zero bytes fall in one place of its units and whose every unit reads
// as a character of text. Empty where the detector is to tell: pure ASCII
// (which may hold ISO-2022 or HZ escapes), a file that starts with a mark, and
// any other file with zero bytes.
std::string unicode_label(std::string_view bytes);

#endif
