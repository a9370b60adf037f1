// The check for Japanese text on any bytes, against the decoders it speaks
// for: where it finds that bytes read as Japanese text in an encoding, that
// encoding's decoder must read every sequence of them, so the copy holds no
// U+FFFD; and so must the decoder of every label weighed for them.

#include "labelcheck.h"
#include "detection/japanesetext.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    if (const char *japanese = japanese_encoding(bytes))
        check_reads_whole(japanese, bytes);
    check_labels_read_whole(bytes);
    return 0;
}
