#ifndef PERNORA_UTF8_H
#define PERNORA_UTF8_H

#include <cstddef>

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

#endif
