// Decodes standard input as the named encoding and writes the UTF-8 to
// standard output, for the differential check; or lists the decoder table,
// one name and its family of decoders a line, for that check and the fuzz runs.
//
//   decode_file NAME < INPUT > OUTPUT
//   decode_file --list

#include "decoding/bytesink.h"
#include "decoding/encodings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s NAME < INPUT > OUTPUT\n       %s --list\n", argv[0], argv[0]);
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
