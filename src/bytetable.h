#ifndef PERNORA_BYTETABLE_H
#define PERNORA_BYTETABLE_H

#include "decoder.h"

#include <cstddef>
#include <functional>

// What a converter makes of one short byte sequence on its own.
struct Reading
{
    enum Kind { Character, Incomplete, Invalid } kind;
    char32_t character;
};
using Reader = std::function<Reading(const char *bytes, std::size_t size)>;

// Readers over the system's converters; they throw DecoderRefused for unknown names.
Reader icu_reader(const char *name);
Reader iconv_reader(const char *name);

// Decoders for single- and double-byte encodings that look every byte and byte
// pair up in a table, read once per process from the named converter. Each
// invalid byte or unmapped pair becomes one U+FFFD.
std::unique_ptr<Decoder> make_icu_table_decoder(const char *name);
std::unique_ptr<Decoder> make_iconv_table_decoder(const char *name);

#endif
