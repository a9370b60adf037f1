#ifndef PERNORA_DECODING_HZ_H
#define PERNORA_DECODING_HZ_H

#include "decoder.h"

#include <memory>

// HZ-GB-2312 (RFC 1843).
std::unique_ptr<Decoder> make_hz_decoder();

#endif
