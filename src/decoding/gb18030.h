#ifndef PERNORA_DECODING_GB18030_H
#define PERNORA_DECODING_GB18030_H

#include "decoder.h"

#include <memory>

// GB18030 as its 2022 edition maps it, whatever edition the system's ICU has.
std::unique_ptr<Decoder> make_gb18030_decoder();

#endif
