#ifndef PERNORA_DECODING_CHARSETS94_H
#define PERNORA_DECODING_CHARSETS94_H

#include "cells94.h"

// The 94x94 sets of the Chinese and Korean encodings, each cell (row and
// column bytes 0x21-0x7E) as UTF-8, U+FFFD where the set has no character.
// Each is read once per process from glibc's converters, on first use.
using Charset94 = const Utf8Bytes *;

// GB2312 as GB18030 maps it (0x2124 ·, 0x212A —), so that its characters
// read the same in every encoding that holds it.
Charset94 gb2312();
// ISO-IR-165, GB2312's superset, with GB2312's cells as gb2312() has them.
Charset94 iso_ir_165();
// A plane of CNS 11643, 1 to 16, as glibc has them (planes 1 to 7 and 15;
// the others are empty).
constexpr int cns_11643_planes = 16;
Charset94 cns_11643_plane(int plane);
// KS X 1001 (KS C 5601).
Charset94 ks_x_1001();

#endif
