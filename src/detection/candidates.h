#ifndef PERNORA_DETECTION_CANDIDATES_H
#define PERNORA_DETECTION_CANDIDATES_H

#include "writingsystem.h"

#include <array>
#include <string_view>

// An encoding the bytes may be in instead of the one the detector named, with
// the writing its text is weighed as.
struct Candidate
{
    const char *label;
    WritingSystem writing;
    // Whether the bytes are made as the encoding makes its characters, a test
    // that is quicker than decoding and fails at the first byte that is not;
    // none for a single-byte code page, which takes nearly every byte.
    bool (*could_be)(const unsigned char *p, const unsigned char *end);
    // Where Japanese offices seldom receive files in it even among its
    // alphabet's code pages (the DOS and Mac ones).
    bool seldom = false;
};

// The encodings that Japanese offices receive files in: the Japanese ones
// first, as most such files are in them, then Chinese and Korean, then the
// common code pages of the Latin, Cyrillic, Greek and Thai alphabets, each
// before those that read most of its bytes the same.
extern const std::array<Candidate, 19> candidates;

bool could_be(const Candidate &encoding, std::string_view bytes);

// The alphabet of a code page the detector names: Ideographs for the Chinese
// and Korean ones, the alphabet of a single-byte one.
Alphabet alphabet_of(std::string_view label);
Alphabet alphabet_of(const Candidate &encoding);

#endif
