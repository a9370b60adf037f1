#include "codepoints.h"
#include "decoding/utf8.h"

std::u32string code_points(std::string_view utf8)
{
    std::u32string text;
    text.reserve(utf8.size());
    while (!utf8.empty()) {
        // Most of the text weighed is ASCII: it is its own code point.
        if (static_cast<unsigned char>(utf8.front()) < 0x80) {
            text.push_back(char32_t(utf8.front()));
            utf8.remove_prefix(1);
            continue;
        }
        // Most of the rest are two bytes: letters of the single-byte code pages.
        const auto lead = static_cast<unsigned char>(utf8.front());
        if (lead >= 0xC2 && lead <= 0xDF && utf8.size() >= 2 && (static_cast<unsigned char>(utf8[1]) & 0xC0) == 0x80) {
            text.push_back(char32_t((lead & 0x1F) << 6 | (static_cast<unsigned char>(utf8[1]) & 0x3F)));
            utf8.remove_prefix(2);
            continue;
        }
        const Utf8Character c = first_utf8_character(utf8);
        // Never for the decoders' text; a stray byte stands for one U+FFFD.
        text.push_back(c.length ? c.value : 0xFFFD);
        utf8.remove_prefix(c.length ? c.length : 1);
    }
    return text;
}
