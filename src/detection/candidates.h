#ifndef PERNORA_DETECTION_CANDIDATES_H
#define PERNORA_DETECTION_CANDIDATES_H

#include "writing.h"

#include <array>
#include <string_view>

// An encoding the bytes may be in instead of the one the detector named, with
// the writing its text is weighed as.
struct Candidate
{
    const char *label;
    Writing writing;
    // Whether the bytes are made as the encoding makes its characters, a test
    // that is quicker than decoding and fails at the first byte that is not.
    bool (*could_be)(const unsigned char *p, const unsigned char *end);
};

// Shift_JIS, EUC-JP, ISO-2022-JP.
extern const std::array<Candidate, 3> japanese_candidates;
// GB18030, BIG5, UHC.
extern const std::array<Candidate, 3> chinese_or_korean_candidates;

bool could_be(const Candidate &encoding, std::string_view bytes);

#endif
