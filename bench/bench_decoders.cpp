// Times our decoders alone on whole files, as bench-encoding-rs times
// encoding_rs: the UTF-8 handed on in pieces of 64 KiB and dropped, CPU time
// of the best of a few rounds, the input read into memory beforehand.
//
//   bench_decoders ROUNDS NAME FILE [OUTPUT]
//
// NAME is a name of the decoder table, or iconv:NAME or icu:NAME for glibc's or
// ICU's converter of that name streamed as the decoders of names outside the
// table are, to compare with. Prints the best round's seconds and
// the UTF-8 bytes of one round; with OUTPUT, also writes the UTF-8 there once,
// outside the timing, so that the outputs can be compared.

#include "decoding/bytesink.h"
#include "decoding/converters.h"
#include "decoding/encodings.h"

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

class CountingSink : public ByteSink
{
public:
    void write(const char *, std::size_t size) override { total += size; }
    std::size_t total = 0;
};

class FileSink : public ByteSink
{
public:
    explicit FileSink(std::FILE *stream)
        : file(stream) {}
    void write(const char *data, std::size_t size) override { std::fwrite(data, 1, size, file); }

private:
    std::FILE *file;
};

double cpu_seconds()
{
    timespec time;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}

std::string read_file(const char *path)
{
    std::FILE *file = std::fopen(path, "rb");
    if (!file) {
        std::perror(path);
        std::exit(1);
    }
    std::fseek(file, 0, SEEK_END);
    std::string data(std::size_t(std::ftell(file)), '\0');
    std::rewind(file);
    if (std::fread(data.data(), 1, data.size(), file) != data.size()) {
        std::perror(path);
        std::exit(1);
    }
    std::fclose(file);
    return data;
}

std::unique_ptr<Decoder> decoder_named(std::string_view name)
{
    for (const std::string_view library : {"iconv:", "icu:"}) {
        if (name.substr(0, library.size()) == library) {
            const std::string converter(name.substr(library.size()));
            return library == "iconv:" ? make_iconv_decoder(converter.c_str()) : make_icu_decoder(converter.c_str());
        }
    }
    return make_decoder(std::string(name));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: %s ROUNDS NAME FILE [OUTPUT]\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const std::string input = read_file(argv[3]);
    const std::unique_ptr<Decoder> decoder = decoder_named(argv[2]);
    if (argc == 5) {
        std::FILE *file = std::fopen(argv[4], "wb");
        if (!file) {
            std::perror(argv[4]);
            return 1;
        }
        FileSink sink(file);
        decoder->decode(input, sink);
        std::fclose(file);
    }
    double best = 1e9;
    CountingSink sink;
    for (int round = 0; round < rounds; ++round) {
        const double start = cpu_seconds();
        decoder->decode(input, sink);
        best = std::min(best, cpu_seconds() - start);
    }
    std::printf("%.6f %zu\n", best, sink.total / std::size_t(rounds > 0 ? rounds : 1));
    return 0;
}
