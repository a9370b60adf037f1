// Every decoder on any bytes. The input names its encoding, as the decoder
// table has it, on a first line of its own (so that a seed or a crasher keeps
// its meaning whatever rows the table gains); the byte after it chooses
// whether the data is also tried right after one of the decoders' internal
// piece sizes; the rest is the data. An input naming no row is passed over, as is
// one outside the family PERNORA_FUZZ_FAMILY names, if set, so that one run
// fuzzes one family of decoders; with PERNORA_FUZZ_STRICT=1 (the replay of the
// committed inputs), an input naming no row stops the run instead.
//
// Checked: the output is strictly valid UTF-8, at most 3 bytes per input byte
// and one character more, the same when one decoder object decodes the input
// again, and the same after a run of NULs as alone.

#include "decoding/bytesink.h"
#include "decoding/encodings.h"
#include "decoding/utf8.h"
#include "decoding/utf8output.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

class StringSink : public ByteSink
{
public:
    explicit StringSink(std::string &text)
        : text(text) { text.clear(); }
    void write(const char *data, std::size_t size) override { text.append(data, size); }

private:
    std::string &text;
};

bool set_to(const char *variable, const char *value)
{
    const char *set = std::getenv(variable);
    return set && std::strcmp(set, value) == 0;
}

// The names that may be fuzzed: the table's, or those of one family of it. A
// family the table does not know would fuzz nothing at all, so it stops the run.
std::set<std::string> fuzzed_names()
{
    const char *family = std::getenv("PERNORA_FUZZ_FAMILY");
    std::set<std::string> names;
    for (const Encoding &encoding : encodings()) {
        if (!family || !*family || encoding.family == family)
            names.insert(encoding.name);
    }
    if (names.empty()) {
        std::fprintf(stderr, "no decoder table row of the family %s\n", family);
        std::exit(2);
    }
    return names;
}

// Written apart from the decoders so that it cannot share their mistakes.
bool strictly_valid_utf8(const std::string &text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        const unsigned c = *p;
        int length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2
                                : c >= 0xE0 && c <= 0xEF   ? 3
                                : c >= 0xF0 && c <= 0xF4   ? 4
                                                           : 0;
        if (length == 0 || end - p < length)
            return false;
        std::uint32_t code = length == 1 ? c : c & (0xFF >> (length + 1));
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += length;
    }
    return true;
}

// Decodes into text, whose memory is kept from one input to the next: fresh
// megabytes for every input would cost more than the decoding.
const std::string &decode(Decoder &decoder, std::string_view input, std::string &text)
{
    StringSink sink(text);
    decoder.decode(input, sink);
    return text;
}

bool starts_with_mark(std::string_view data)
{
    for (std::string_view mark : {std::string_view("\xEF\xBB\xBF"), std::string_view("\xFF\xFE"),
                                  std::string_view("\xFE\xFF"), std::string_view("\0\0\xFE\xFF", 4)}) {
        if (data.substr(0, mark.size()) == mark)
            return true;
    }
    return false;
}

void fail(const char *what, const std::string &name)
{
    std::fprintf(stderr, "%s: %s\n", name.c_str(), what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    static const std::set<std::string> table_names = fuzzed_names();
    static const bool strict = set_to("PERNORA_FUZZ_STRICT", "1");
    const std::string_view input(reinterpret_cast<const char *>(bytes), size);
    const std::size_t line_end = input.find('\n');
    if (line_end == std::string_view::npos || line_end + 1 == input.size())
        return 0;
    const std::string name(input.substr(0, line_end));
    if (table_names.count(name) == 0) {
        if (strict)
            fail("names no decoder to fuzz", name);
        return 0;
    }
    const auto padding_choice = static_cast<std::uint8_t>(input[line_end + 1]);
    const std::string_view data = input.substr(line_end + 2);

    static std::string once, again, padded;
    const std::unique_ptr<Decoder> decoder = make_decoder(name);
    decode(*decoder, data, once);
    if (!strictly_valid_utf8(once))
        fail("output is not valid UTF-8", name);
    if (once.size() > 3 * data.size() + 3)
        fail("output longer than 3 bytes per input byte", name);
    if (decode(*decoder, data, again) != once)
        fail("a second decoding differs", name);

    // One input in 64 is also decoded behind NULs that end at or just before
    // the size of a piece in which the decoders read or write, so that its
    // first sequence straddles that seam. A byte-order mark is only
    // one at the very start, so such inputs are left out.
    if (padding_choice % 64 != 0 || starts_with_mark(data))
        return 0;
    const std::size_t piece = (padding_choice >> 6) % 2 ? utf8_check_piece : output_piece;
    // Whole UTF-32 units of NULs, so UTF-16 and UTF-32 keep their alignment.
    const std::size_t nuls = piece - 4 * ((padding_choice >> 7) % 2);
    static std::map<std::pair<std::string, std::size_t>, std::string> decoded_nuls;
    std::string &nuls_alone = decoded_nuls[{name, nuls}];
    if (nuls_alone.empty())
        decode(*decoder, std::string(nuls, '\0'), nuls_alone);
    padded.assign(nuls, '\0');
    padded.append(data);
    decode(*decoder, padded, again);
    if (again.compare(0, nuls_alone.size(), nuls_alone) != 0 || again.compare(nuls_alone.size(), std::string::npos, once) != 0)
        fail("text after a run of NULs decodes differently", name);
    return 0;
}
