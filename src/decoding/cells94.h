#ifndef PERNORA_DECODING_CELLS94_H
#define PERNORA_DECODING_CELLS94_H

#include "utf8output.h"

#include <cstring>

// What the decoders of the 94x94 sets (JIS, GB2312, CNS 11643, KS X 1001)
// share: the byte ranges, the cells by row and column, a cell's character
// written out.

inline bool in_range(unsigned char byte, unsigned char low, unsigned char high)
{
    return byte >= low && byte <= high;
}

constexpr int charset94_cells = 94 * 94;

// The cell of row and column bytes 0x21-0x7E.
inline int charset94_cell(unsigned char row, unsigned char column)
{
    return (row - 0x21) * 94 + (column - 0x21);
}

// Writes a character at t, which has room for four bytes; returns where the next goes.
inline char *copy(char *t, const Utf8Bytes &character)
{
    std::memcpy(t, character.bytes, 4);
    return t + character.size;
}

#endif
