// The labels of long text, whose readings are weighed over their start and
// checked over all of it. The input's first byte says how many KiB the text
// has (1 to 256) and the rest is repeated to that length: libFuzzer grows its
// own inputs a few bytes at a time, and a cost that grows faster than the text
// shows only on thousands of characters of a kind, such as one accented
// letter over and over. `make fuzz` gives each input a time and a memory
// that a cost linear in the text keeps to. Checked: the decoder of every label
// weighed reads every sequence of the text, past the part weighed as well.

#include "labelcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t length = (std::size_t(data[0]) + 1) * 1024;
    const std::string_view pattern(reinterpret_cast<const char *>(data + 1), size - 1);
    std::string text;
    text.reserve(length + pattern.size());
    while (text.size() < length)
        text += pattern;
    text.resize(length);
    check_labels_read_whole(text);
    return 0;
}
