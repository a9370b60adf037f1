#include "reports.h"
#include "corpus.h"
#include "harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <vector>

static void remove_outputs(const std::string &workdir)
{
    run_command("rm -f " + quoted(workdir) + "/変換後-* " + quoted(workdir + "/tools.out"));
}

struct BigCase
{
    const char *label;
    const char *iconv_name;
    bool mostly_ascii;
};

void big_files(const std::string &sample, const std::string &workdir, std::size_t big, std::size_t huge)
{
    std::vector<double> times;
    Measure idle;
    for (int round = 0; round < rounds; ++round)
        idle = fastest_time_highest_peak(idle, through_window({}, false, times));
    std::printf("Big files, through the shown window (accessibility off); idle window: peak %.1f MiB\n\n",
                idle.peak_mib);
    std::printf("%-22s %6s | %7s %6s | %7s %6s | %6s %6s | %9s %6s\n", "case", "MiB", "ours s", "MB/s", "tools s",
                "ratio", "cat s", "/cat", "peak-idle", "/limit");

    const std::string ascii_line = "2024-05-01 12:00:00 INFO request served in 12 ms from cache, status 200\n";
    for (const BigCase &c : {BigCase{"shift_jis", "CP932", false}, BigCase{"euc-jp", "EUC-JP-MS", false},
                             BigCase{"utf-8", "UTF-8", false}, BigCase{"shift_jis, mostly ascii", "CP932", true}}) {
        const std::string path = workdir + "/big.txt";
        const std::string text = encoded(slurp(sample), c.iconv_name);
        if (c.mostly_ascii)
            make_file(path, ascii_line, huge, text);
        else
            make_file(path, text, big, "");
        struct stat st;
        stat(path.c_str(), &st);
        const double mib = st.st_size / 1048576.0;
        shell("cat " + quoted(path) + " > /dev/null");

        Measure mine, tools, copy;
        for (int round = 0; round < rounds; ++round) {
            copy = fastest_time_highest_peak(copy, shell("cat " + quoted(path) + " > " + quoted(workdir + "/tools.out")));
            remove_outputs(workdir);
            const Measure run = through_window({path}, false, times);
            mine = fastest_time_highest_peak(mine, {times.size() == 2 ? times.back() : 1e9, run.peak_mib});
            remove_outputs(workdir);
            tools = fastest_time_highest_peak(tools, shell("uchardet " + quoted(path) + " > /dev/null; iconv -f " + c.iconv_name
                                                           + " -t UTF-8 " + quoted(path) + " > " + quoted(workdir + "/tools.out")));
            remove_outputs(workdir);
        }
        unlink(path.c_str());

        const double mb = st.st_size / 1e6;
        const double extra = mine.peak_mib - idle.peak_mib;
        std::printf("%-22s %6.0f | %7.2f %6.0f | %7.2f %6.2f | %6.2f %6.2f | %9.1f %6.3f\n", c.label, mib,
                    mine.seconds, mb / mine.seconds, tools.seconds, mine.seconds / tools.seconds, copy.seconds,
                    mine.seconds / copy.seconds, extra, extra / (1.05 * mib + 64));
        std::fflush(stdout);
    }
    std::printf("\nratio: ours / tools (goal <= 0.5); /cat: ours / cat (goal for UTF-8 <= 3);\n"
                "/limit: (peak - idle) / (1.05 x file + 64 MiB) (goal <= 1)\n\n");
}
