#ifndef PERNORA_DECODING_UTF8_H
#define PERNORA_DECODING_UTF8_H

#include "decoder.h"

// UTF-8 checked as the Unicode Standard says: each maximal invalid subpart
// becomes one U+FFFD, valid text passes through untouched.
std::unique_ptr<Decoder> make_utf8_decoder();

#endif
