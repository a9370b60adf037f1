#ifndef PERNORA_DECODING_JAPANESE_H
#define PERNORA_DECODING_JAPANESE_H

#include "decoder.h"

#include <memory>

// Decoders for the JIS-based encodings, with the extensions real files carry.
std::unique_ptr<Decoder> make_euc_jp_decoder();
std::unique_ptr<Decoder> make_iso_2022_jp_decoder();

#endif
