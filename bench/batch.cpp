#include "reports.h"
#include "corpus.h"
#include "harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <vector>

void batches(const std::string &sample, const std::string &workdir, int n)
{
    const std::string dir = workdir + "/batch";
    run_command("rm -rf " + quoted(dir) + " && mkdir -p " + quoted(dir));
    const std::string sample_dir = sample.substr(0, sample.rfind('/') + 1);
    const std::vector<std::string> paths = make_batch(sample_dir.empty() ? "." : sample_dir, dir, n);
    // uchardet's command keeps every file open, so it is given a thousand at a time.
    const std::string detector = "cd " + quoted(dir) + " && ls | xargs -n 1000 uchardet > /dev/null";

    std::printf("%d small files (slices of %zu texts in their encodings, 0.2-3 KB), dropped twice, through the shown "
                "window\nlabels: %s\n\n",
                n, batch_texts(), labels_of(dir).c_str());
    std::printf("%-13s | %9s %9s %7s %9s | %9s %10s %6s\n", "accessibility", "1 drop s", "all drop s", "extra",
                "again s", "convert s", "uchardet s", "ratio");
    for (const bool accessibility : {false, true}) {
        double one = 1e9, all = 1e9, again = 1e9, convert = 1e9, detect = 1e9;
        for (int round = 0; round < rounds; ++round) {
            std::vector<double> times;
            through_window({paths[0]}, accessibility, times);
            run_command("rm -f " + quoted(dir) + "/変換後-*");
            if (times.size() == 2)
                one = std::min(one, times[0]);
            detect = std::min(detect, shell(detector).seconds);
            through_window(paths, accessibility, times, 2);
            run_command("rm -f " + quoted(dir) + "/変換後-*");
            if (times.size() == 3) {
                all = std::min(all, times[0]);
                again = std::min(again, times[1]);
                convert = std::min(convert, times[2]);
            }
        }
        std::printf("%-13s | %9.3f %9.3f %7.3f %9.3f | %9.2f %10.2f %6.2f\n", accessibility ? "on" : "off", one, all,
                    all - one, again, convert, detect, convert / detect);
        std::fflush(stdout);
    }
    std::printf("\nextra: the big drop's time over a one-file drop (goal <= 0.5 s); again: the same drop once more;\n"
                "ratio: the conversion, after both drops, / uchardet over the same files (goal <= 1.25)\n");
    run_command("rm -rf " + quoted(dir));
}
