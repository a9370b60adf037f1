#include "unicodetext.h"
#include "charclasses.h"
#include "decoding/fastpaths.h"
#include "decoding/utf8.h"

#include <cstddef>

namespace {

// A mark stands for its encoding: the detector names that one, and the
// decoders take the byte order from it.
bool starts_with_mark(std::string_view bytes)
{
    static const std::string_view marks[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", {"\0\0\xFE\xFF", 4}};
    for (const std::string_view mark : marks) {
        if (bytes.substr(0, mark.size()) == mark)
            return true;
    }
    return false;
}

// Whether the bytes are text in UTF-8 or an 8-bit code page with a few stray
// zero bytes in it, such as one after a header or the one that ends a C
// string: no control byte but those of text, and fewer zero bytes than UTF-16
// and UTF-32 text without such bytes has. That is text of ASCII, kana and the
// kanji whose low byte is ASCII, whose spaces, digits and line breaks make
// one byte in sixteen zero or more, and more than the last one; longer
// Japanese text has 、 and 。, U+3001 and U+3002, with a control in their low
// byte.
bool is_text_with_stray_zeros(std::string_view bytes)
{
    std::size_t zeros = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            ++zeros;
        else if (byte < 0x20 && !is_text_control(byte))
            return false;
    }
    return zeros * 16 < bytes.size() || (zeros == 1 && bytes.back() == '\0');
}

// What a file of text holds: no NUL nor another control but those of text, no
// surrogate, no noncharacter, nothing past U+10FFFF. Binary data read as
// UTF-16 or UTF-32 breaks this within a few units.
bool is_text_character(char32_t c)
{
    if (c < 0x20)
        return is_text_control(c);
    if (c >= 0x7F && c < 0xA0)
        return false;
    return c < 0x110000 && (c & 0xFFFFF800) != 0xD800 && (c & 0xFFFE) != 0xFFFE;
}

template <bool little>
bool is_utf32_text(const unsigned char *p, const unsigned char *const end)
{
    for (; p < end; p += 4) {
        const char32_t c = little ? char32_t(p[0]) | char32_t(p[1]) << 8 | char32_t(p[2]) << 16 | char32_t(p[3]) << 24
                                  : char32_t(p[3]) | char32_t(p[2]) << 8 | char32_t(p[1]) << 16 | char32_t(p[0]) << 24;
        if (!is_text_character(c))
            return false;
    }
    return true;
}

template <bool little>
bool is_utf16_text(const unsigned char *p, const unsigned char *const end)
{
    const auto unit = [](const unsigned char *q) {
        return little ? char32_t(q[0]) | char32_t(q[1]) << 8 : char32_t(q[0]) << 8 | char32_t(q[1]);
    };
    for (; p < end; p += 2) {
        char32_t c = unit(p);
        if ((c & 0xFC00) == 0xD800 && end - p >= 4 && (unit(p + 2) & 0xFC00) == 0xDC00) {
            c = 0x10000 + ((c - 0xD800) << 10 | (unit(p + 2) - 0xDC00));
            p += 2;
        }
        if (!is_text_character(c))
            return false;
    }
    return true;
}

// Mark-less UTF-16 or UTF-32, told by where the zero bytes fall: text in
// UTF-32 has a zero high byte in every unit; text in UTF-16 has its zero
// bytes mostly in the high byte of the units that hold ASCII, the line breaks
// and spaces at least. The others are in the low byte of characters such as
// U+3000 and U+4E00, which indent and fill Japanese text but seldom outnumber
// the line breaks twice over.
const char *unmarked_utf16_or_32(std::string_view bytes)
{
    const auto p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto end = p + bytes.size();
    if (bytes.size() % 4 == 0) {
        if (is_utf32_text<true>(p, end))
            return "UTF-32LE";
        if (is_utf32_text<false>(p, end))
            return "UTF-32BE";
    }
    if (bytes.size() % 2 != 0)
        return nullptr;
    // Binary data fails the reading within a few units: only text is counted.
    const bool little = is_utf16_text<true>(p, end);
    const bool big = is_utf16_text<false>(p, end);
    if (!little && !big)
        return nullptr;
    std::size_t zeros[2] = {0, 0};   // at even and at odd offsets
    for (std::size_t i = 0; i < bytes.size(); ++i)
        zeros[i % 2] += p[i] == 0;
    if (little && zeros[1] >= 2 * zeros[0])
        return "UTF-16LE";
    if (big && zeros[0] >= 2 * zeros[1])
        return "UTF-16BE";
    return nullptr;
}

} // namespace

std::string unicode_label(std::string_view bytes)
{
    if (starts_with_mark(bytes))
        return {};
    if (bytes.find('\0') != std::string_view::npos) {
        const char *label = is_text_with_stray_zeros(bytes) ? nullptr : unmarked_utf16_or_32(bytes);
        return label ? label : "";
    }
    const auto p = reinterpret_cast<const unsigned char *>(bytes.data());
    if (ascii_run_end(p, p + bytes.size()) != p + bytes.size() && is_valid_utf8(bytes))
        return "UTF-8";
    return {};
}
