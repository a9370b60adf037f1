#ifndef PERNORA_DECODING_FASTPATHS_H
#define PERNORA_DECODING_FASTPATHS_H

#include "utf8output.h"

#include <cstddef>

// The fast paths every decoder shares: long runs of ASCII and of valid UTF-8
// are found many bytes at a time, with SSE2 (always there on x86-64), AVX2
// where the processor has it (chosen at run time), and a portable path elsewhere.

// The end of the run of ASCII bytes that starts at p.
const unsigned char *ascii_run_end(const unsigned char *p, const unsigned char *end);

// The end of the run of ASCII bytes at p that holds no ESC, SO or SI, which
// switch the character set in the ISO-2022 encodings.
const unsigned char *unshifted_ascii_run_end(const unsigned char *p, const unsigned char *end);

// Writes the run of ASCII UTF-16 units at p, in the byte order given, as
// bytes to out, at most max of them; returns how many.
std::size_t pack_ascii_utf16(const unsigned char *p, const unsigned char *end, bool little, char *out,
                             std::size_t max);

// Copies the ASCII at p (there is some) to t and moves p past it. The few
// bytes between other characters (a space, a line break) are written here, as
// a call and a block copy would cost more than they do; a longer run is copied
// in blocks. Returns the write position, with room for a character.
inline char *copy_ascii(Utf8Output &output, char *t, const unsigned char *&p, const unsigned char *end)
{
    for (int written = 0; written < 3; ++written) {
        *t++ = char(*p++);
        if (p == end || *p >= 0x80)
            return output.make_room(t);
    }
    const unsigned char *const run_end = ascii_run_end(p, end);
    t = output.copy_run(t, p, run_end);
    p = run_end;
    return t;
}

// The end of a run of whole, valid UTF-8 sequences that starts at p. It stops
// at or a little before invalid text or a sequence it does not check itself,
// and up to 3 bytes short of end, so the caller goes on one sequence at a
// time from there.
const unsigned char *valid_utf8_run_end(const unsigned char *p, const unsigned char *end);

#endif
