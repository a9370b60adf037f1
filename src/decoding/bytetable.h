#ifndef PERNORA_DECODING_BYTETABLE_H
#define PERNORA_DECODING_BYTETABLE_H

#include "decoder.h"

#include <memory>

// Decoders for single- and double-byte encodings that look every byte and byte
// pair up in a table, read once per process from the named converter of ICU or
// of glibc. Each invalid byte or unmapped pair becomes one U+FFFD.
std::unique_ptr<Decoder> make_icu_table_decoder(const char *name);
std::unique_ptr<Decoder> make_iconv_table_decoder(const char *name);

#endif
