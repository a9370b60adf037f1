#ifndef PERNORA_DECODING_UTF16_H
#define PERNORA_DECODING_UTF16_H

#include "decoder.h"

#include <memory>

// UTF-16 and UTF-32 in the byte order their mark gives, big-endian without one.
std::unique_ptr<Decoder> make_utf16_decoder();
std::unique_ptr<Decoder> make_utf32_decoder();

#endif
