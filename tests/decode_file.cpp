// Decodes standard input as the named encoding and writes the UTF-8 to
// standard output, for the differential check.
//
//   decode_file NAME < INPUT > OUTPUT

#include "decoding/bytesink.h"
#include "decoding/decoder.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

namespace {

class StdoutSink : public ByteSink
{
public:
    void write(const char *data, std::size_t size) override { std::fwrite(data, 1, size, stdout); }
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s NAME < INPUT > OUTPUT\n", argv[0]);
        return 2;
    }
    const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    StdoutSink out;
    make_decoder(argv[1])->decode(input, out);
    return 0;
}
