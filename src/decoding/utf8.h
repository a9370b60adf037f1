#ifndef PERNORA_DECODING_UTF8_H
#define PERNORA_DECODING_UTF8_H

#include "decoder.h"

#include <cstddef>
#include <memory>
#include <string_view>

// Valid runs are checked and handed on in pieces of this size, which are still
// in the cache from being checked when they are written out.
constexpr std::size_t utf8_check_piece = 256 * 1024;

// Length of the well-formed UTF-8 sequence at p, or of its maximal subpart
// (the longest prefix that could still start one) as a negative number.
int utf8_sequence_length(const unsigned char *p, const unsigned char *end);

// Whether the bytes are all well-formed UTF-8, as the decoder checks them.
bool is_valid_utf8(std::string_view bytes);

// The character that the UTF-8 sequence at the start of bytes encodes, and
// its length: 0 where no well-formed sequence starts there.
struct Utf8Character
{
    char32_t value;
    std::size_t length;
};
Utf8Character first_utf8_character(std::string_view bytes);

// UTF-8 checked as the Unicode Standard says: each maximal invalid subpart
// becomes one U+FFFD, valid text passes through untouched.
std::unique_ptr<Decoder> make_utf8_decoder();

#endif
