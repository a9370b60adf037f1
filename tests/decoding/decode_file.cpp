// Decodes standard input as the named encoding and writes the UTF-8 to
// standard output, for the differential check; or lists the decoder table,
// one name and its family of decoders a line, for that check and the fuzz runs.
// With --each, standard input is many inputs, each a 4-byte little-endian
// length and its bytes, decoded one by one by one decoder, and each output
// is written in the same form.
//
//   decode_file NAME < INPUT > OUTPUT
//   decode_file --each NAME < INPUTS > OUTPUTS
//   decode_file --list

#include "decoding/bytesink.h"
#include "decoding/encodings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

class StdoutSink : public ByteSink
{
public:
    void write(const char *data, std::size_t size) override { std::fwrite(data, 1, size, stdout); }
};

// All of standard input, read in blocks that double, as a file of hundreds of
// megabytes must take no longer to read than to decode.
std::string read_all(std::FILE *in)
{
    std::string data;
    std::size_t size = 0;
    for (;;) {
        data.resize(std::max<std::size_t>(2 * size, 1 << 16));
        const std::size_t got = std::fread(&data[size], 1, data.size() - size, in);
        size += got;
        if (size < data.size())
            break;
    }
    data.resize(size);
    return data;
}

std::uint32_t read_length(const unsigned char *bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
           | std::uint32_t(bytes[3]) << 24;
}

void write_length(std::size_t size)
{
    const unsigned char bytes[] = {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                                   static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24)};
    std::fwrite(bytes, 1, sizeof bytes, stdout);
}

int decode_each(const char *name)
{
    const std::string inputs = read_all(stdin);
    const std::unique_ptr<Decoder> decoder = make_decoder(name);
    std::size_t at = 0;
    while (inputs.size() - at >= 4) {
        const std::size_t size = read_length(reinterpret_cast<const unsigned char *>(inputs.data() + at));
        at += 4;
        if (size > inputs.size() - at) {
            std::fprintf(stderr, "an input is cut short\n");
            return 1;
        }
        StringSink sink;
        decoder->decode(std::string_view(inputs).substr(at, size), sink);
        at += size;
        write_length(sink.text.size());
        std::fwrite(sink.text.data(), 1, sink.text.size(), stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--each") == 0)
        return decode_each(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s NAME < INPUT > OUTPUT\n       %s --each NAME < INPUTS > OUTPUTS\n       %s --list\n",
                     argv[0], argv[0], argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "--list") == 0) {
        for (const Encoding &encoding : encodings())
            std::printf("%s %s\n", encoding.name.c_str(), encoding.family.c_str());
        return 0;
    }
    const std::string input = read_all(stdin);
    StdoutSink out;
    make_decoder(argv[1])->decode(input, out);
    return 0;
}
