#ifndef PERNORA_DECODING_CONVERTERS_H
#define PERNORA_DECODING_CONVERTERS_H

#include "decoder.h"

#include <cstddef>
#include <functional>
#include <memory>

// Decoders that stream the input through a converter of ICU or of glibc's iconv.
// Both throw DecoderRefused for a name the library does not know.
std::unique_ptr<Decoder> make_icu_decoder(const char *name);
std::unique_ptr<Decoder> make_iconv_decoder(const char *name);

// ICU takes at most 2 GiB of input per call, so the ICU decoder hands it the
// input in pieces of this size, a sequence cut between two carried across.
constexpr std::size_t icu_input_piece = std::size_t(1) << 26;

// What a converter makes of one short byte sequence on its own: the probes
// from which the byte tables and the JIS tables are built.
struct Reading
{
    enum Kind {
        Character,
        Incomplete,
        Invalid
    } kind;
    char32_t character;
};
using Reader = std::function<Reading(const char *bytes, std::size_t size)>;

Reader icu_reader(const char *name);
Reader iconv_reader(const char *name);

#endif
