#ifndef PERNORA_DECODING_BYTETABLE_H
#define PERNORA_DECODING_BYTETABLE_H

#include "decoder.h"

#include "converters.h"

#include <functional>
#include <memory>
#include <string>

// Decoders for single- and double-byte encodings that look every byte and byte
// pair up in a table, read once per process from the named converter of ICU or
// of glibc. Each invalid byte or unmapped pair becomes one U+FFFD.
std::unique_ptr<Decoder> make_icu_table_decoder(const char *name);
std::unique_ptr<Decoder> make_iconv_table_decoder(const char *name);

// A sequence longer than a pair, found where the pair table's reader calls a
// pair incomplete (GB18030's four-byte sequences): the character, and how many
// bytes it takes, at least 1.
struct LongSequence
{
    char32_t character;
    unsigned length;
};
using LongSequenceReader = LongSequence (*)(const unsigned char *p, const unsigned char *end);

// A table decoder whose table comes from open(), kept under key for the rest of
// the process; pairs that start a longer sequence go to longer.
std::unique_ptr<Decoder> make_table_decoder(const std::string &key, const std::function<Reader()> &open,
                                            LongSequenceReader longer);

#endif
