#ifndef PERNORA_DECODING_ISO2022_H
#define PERNORA_DECODING_ISO2022_H

#include "decoder.h"

#include <memory>

// ISO-2022-CN with its extension ISO-2022-CN-EXT (RFC 1922), and ISO-2022-KR (RFC 1557).
std::unique_ptr<Decoder> make_iso_2022_cn_decoder();
std::unique_ptr<Decoder> make_iso_2022_kr_decoder();

#endif
