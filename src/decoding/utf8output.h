#ifndef PERNORA_DECODING_UTF8OUTPUT_H
#define PERNORA_DECODING_UTF8OUTPUT_H

#include "bytesink.h"

#include <cstddef>
#include <cstring>
#include <string_view>

// U+FFFD REPLACEMENT CHARACTER, which stands for every invalid sequence.
constexpr char replacement_utf8[] = "\xEF\xBF\xBD";
constexpr std::size_t replacement_size = 3;

// Writes code point c as UTF-8 to out, which has room for four bytes; returns the length.
inline std::size_t put_utf8(char32_t c, char *out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

// A character's UTF-8 form, padded so that it can always be copied as four bytes.
struct Utf8Bytes
{
    char bytes[4];
    unsigned char size;
};

inline Utf8Bytes utf8_bytes(char32_t c)
{
    Utf8Bytes u = {{0, 0, 0, 0}, 0};
    u.size = static_cast<unsigned char>(put_utf8(c, u.bytes));
    return u;
}

// The size of the pieces in which decoded UTF-8 is handed on: large enough to
// make each write to the sink worth its call, small enough to stay in the cache.
constexpr std::size_t output_piece = 1 << 16;

// A buffer for the decoded UTF-8 that hands it on in pieces of output_piece.
// The decoders keep the write position in a local, which stays in a register.
class Utf8Output
{
public:
    explicit Utf8Output(ByteSink &out)
        : sink(out) {}

    char *start() { return buffer; }

    // Passes on what lies before t once there may be no room for one more character.
    char *make_room(char *t)
    {
        if (t <= buffer + sizeof buffer - 4)
            return t;
        sink.write(buffer, std::size_t(t - buffer));
        return buffer;
    }

    // The bytes that may be written at t, at least four (after make_room).
    std::size_t room(const char *t) const { return std::size_t(buffer + sizeof buffer - t); }

    // Copies a run of bytes that decode as themselves; a long one goes to the sink directly.
    char *copy_run(char *t, const unsigned char *run, const unsigned char *run_end)
    {
        const std::size_t size = std::size_t(run_end - run);
        // What is left must always hold one more character.
        if (size > sizeof buffer - 4) {
            sink.write(buffer, std::size_t(t - buffer));
            sink.write(reinterpret_cast<const char *>(run), size);
            return buffer;
        }
        if (std::size_t(buffer + sizeof buffer - t) < size + 4) {
            sink.write(buffer, std::size_t(t - buffer));
            t = buffer;
        }
        std::memcpy(t, run, size);
        return t + size;
    }

    void finish(char *t) { sink.write(buffer, std::size_t(t - buffer)); }

private:
    ByteSink &sink;
    char buffer[output_piece];
};

// The loop every decoder of a byte-oriented encoding runs, around the state
// machine of its own family: the input walked from its first byte to its
// end, the UTF-8 gathered in one buffer and handed on in pieces.
// step(out, t, p, end) decodes what stands at p (a run of ASCII, a character,
// a shift or an escape, or an ill-formed sequence as one U+FFFD), moves p
// past it and returns the write position; whenever it is called there is room
// at t for one character. Being a template, the step is inlined into the
// loop, so t and p stay in registers.
template <typename Step>
void decode_bytes(std::string_view input, ByteSink &sink, Step &&step)
{
    Utf8Output out(sink);
    char *t = out.start();
    auto p = reinterpret_cast<const unsigned char *>(input.data());
    const auto end = p + input.size();
    while (p < end)
        t = out.make_room(step(out, t, p, end));
    out.finish(t);
}

#endif
