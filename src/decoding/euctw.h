#ifndef PERNORA_DECODING_EUCTW_H
#define PERNORA_DECODING_EUCTW_H

#include "decoder.h"

#include <memory>

// EUC-TW: CNS 11643 plane 1 in pairs, every plane after 0x8E and its number.
std::unique_ptr<Decoder> make_euc_tw_decoder();

#endif
