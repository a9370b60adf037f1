// The check for Japanese text on any bytes, against the decoders it speaks
// for: where it finds that bytes read as Japanese text in an encoding, that
// encoding's decoder must read every sequence of them, so the copy holds no
// U+FFFD. The rule for labels must give the same answer on the same bytes.

#include "decoding/bytesink.h"
#include "decoding/encodings.h"
#include "decoding/japanesetext.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void check_reads_whole(const char *encoding, std::string_view bytes)
{
    if (!encoding)
        return;
    StringSink sink;
    make_decoder(encoding)->decode(bytes, sink);
    if (sink.text.find("\xEF\xBF\xBD") != std::string::npos) {
        std::fprintf(stderr, "%s reads as Japanese text, but its decoder replaces a sequence\n", encoding);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const char *any = japanese_encoding(bytes);
    const char *with_kana = japanese_encoding_with_kana(bytes);
    check_reads_whole(any, bytes);
    check_reads_whole(with_kana, bytes);
    if (with_kana && (!any || std::string(any) != with_kana)) {
        std::fprintf(stderr, "a reading with kana is %s, but the best reading is %s\n", with_kana, any ? any : "none");
        std::abort();
    }
    if (encoding_label("WINDOWS-1252", bytes) != (with_kana ? with_kana : "WINDOWS-1252"))
        std::abort();
    return 0;
}
