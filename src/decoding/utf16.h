#ifndef PERNORA_DECODING_UTF16_H
#define PERNORA_DECODING_UTF16_H

#include "decoder.h"

#include <memory>

// UTF-16 and UTF-32 in the byte order their mark gives, big-endian without
// one; or in the byte order given, where a mark at the start is text (U+FEFF),
// as the Unicode Standard says of UTF-16LE, UTF-16BE, UTF-32LE and UTF-32BE.
enum class ByteOrder {
    marked,
    little,
    big
};
std::unique_ptr<Decoder> make_utf16_decoder(ByteOrder order);
std::unique_ptr<Decoder> make_utf32_decoder(ByteOrder order);

#endif
