// The check for Japanese text on any bytes, against the decoders it speaks
// for: where it finds that bytes read as Japanese text in an encoding, that
// encoding's decoder must read every sequence of them, so the copy holds no
// U+FFFD. A label other than the detector's name is a reading the bytes were
// weighed in, so it too must read every sequence.

#include "decoding/bytesink.h"
#include "decoding/encodings.h"
#include "detection/japanesetext.h"
#include "detection/label.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void check_reads_whole(const std::string &encoding, std::string_view bytes)
{
    StringSink sink;
    make_decoder(encoding)->decode(bytes, sink);
    if (sink.text.find("\xEF\xBF\xBD") != std::string::npos) {
        std::fprintf(stderr, "%s reads as text, but its decoder replaces a sequence\n", encoding.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    if (const char *japanese = japanese_encoding(bytes))
        check_reads_whole(japanese, bytes);
    for (const char *detected : {"", "WINDOWS-1252", "ISO-8859-13", "GB18030"}) {
        const std::string label = encoding_label(detected, bytes);
        if (label != detected && label != "utf-8")
            check_reads_whole(label, bytes);
    }
    return 0;
}
