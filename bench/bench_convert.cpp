// Measures conversion as the user meets it: the real window shown on a
// display, files dropped on it and the button's run timed until the closing
// box opens, beside the command-line tools on the same files in the same run:
// `uchardet F; iconv -f ENC -t UTF-8 F > OUT`, a plain `cat F > OUT`, and
// `uchardet` over a whole batch of small files. The batch is a folder as users
// have them: slices of several real texts, in the encodings each is written
// in, at different offsets and lengths, so that labels and the detector's
// paths vary; it is dropped twice, so the log holds a line for each file twice
// over before the run, as after a second drop of the same folder.
//
//   bench_convert SAMPLE WORKDIR BIG_MIB HUGE_MIB
//
// SAMPLE is the Japanese text in UTF-8 from which the big files are made; the
// batch takes it and the other sample-*.txt beside it.
//
// Run it through bench/run.sh, which provides the display and the
// accessibility bus. Every run is a fresh process, the two sides alternate,
// the page cache is written back before each, and the best of three counts.

#include "reports.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char *argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s SAMPLE WORKDIR BIG_MIB HUGE_MIB\n", argv[0]);
        return 2;
    }
    const std::string sample = argv[1];
    // Files are dropped as file URLs, which only an absolute path makes.
    char *absolute = realpath(argv[2], nullptr);
    if (!absolute) {
        std::perror(argv[2]);
        return 2;
    }
    const std::string workdir = absolute;
    std::free(absolute);
    big_files(sample, workdir, std::size_t(std::atoi(argv[3])) << 20, std::size_t(std::atoi(argv[4])) << 20);
    batches(sample, workdir, 20000);
    return 0;
}
