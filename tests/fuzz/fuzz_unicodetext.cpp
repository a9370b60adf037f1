// The rule that decides UTF-8, UTF-16 and UTF-32 before the detector, on any
// bytes: UTF-8 only for bytes with no zero byte, which its decoder then
// copies as they are; UTF-16 or UTF-32 only for bytes whose every unit its
// decoder reads as a character, so the copy holds no U+FFFD but those the
// text itself holds.

#include "decoding/bytesink.h"
#include "decoding/encodings.h"
#include "detection/unicodetext.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// How many units of the label's size and byte order are U+FFFD.
std::size_t replacement_units(const std::string &label, std::string_view bytes)
{
    const std::size_t size = label.compare(0, 6, "UTF-16") == 0 ? 2 : 4;
    const bool little = label.compare(6, 2, "LE") == 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i + size <= bytes.size(); i += size) {
        std::uint32_t unit = 0;
        for (std::size_t k = 0; k < size; ++k)
            unit = unit << 8 | static_cast<unsigned char>(bytes[little ? i + size - 1 - k : i + k]);
        count += unit == 0xFFFD;
    }
    return count;
}

std::size_t replacements(const std::string &utf8)
{
    std::size_t count = 0;
    for (std::size_t at = utf8.find("\xEF\xBF\xBD"); at != std::string::npos; at = utf8.find("\xEF\xBF\xBD", at + 3))
        ++count;
    return count;
}

[[noreturn]] void fail(const char *what, const std::string &label)
{
    std::fprintf(stderr, "%s %s\n", what, label.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::string label = unicode_label(bytes);
    if (label.empty())
        return 0;
    StringSink sink;
    make_decoder(label)->decode(bytes, sink);
    if (label == "UTF-8") {
        if (bytes.find('\0') != std::string_view::npos || sink.text != bytes)
            fail("bytes that are not UTF-8 text as they stand are labelled", label);
    } else if (replacements(sink.text) != replacement_units(label, bytes)) {
        fail("a unit that is no character is read as U+FFFD in bytes labelled", label);
    }
    return 0;
}
