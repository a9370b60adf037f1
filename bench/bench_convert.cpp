// Measures the program's own conversion against `uchardet F; iconv -f ENC -t UTF-8 F > OUT`
// on the same generated files in the same run, beside a plain copy (`cat F > OUT`),
// and the cost of big batches.
//
//   bench_convert SAMPLE WORKDIR [SIZE_MIB]
//
// Each conversion runs in a child process so that its peak resident memory is its own.

#include "converterapp.h"
#include "testutil.h"

#include <QApplication>
#include <QElapsedTimer>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

struct Measure
{
    double seconds = 0;
    double peak_mib = 0;
};

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs work in a child process and returns its wall time and peak resident memory.
Measure in_child(const std::function<void()> &work)
{
    std::fflush(stdout);
    const double start = now();
    const pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "child failed\n");
    return {now() - start, usage.ru_maxrss / 1024.0};
}

constexpr int rounds = 3;

// Keeps the shorter time and the higher peak: the figures a user can count on.
Measure fastest_time_highest_peak(const Measure &a, const Measure &b)
{
    return {std::min(a.seconds, b.seconds), std::max(a.peak_mib, b.peak_mib)};
}

Measure shell(const std::string &command)
{
    return in_child([&] { execl("/bin/sh", "sh", "-c", command.c_str(), nullptr); _exit(127); });
}

// The program's conversion of one file, in a fresh application of its own.
Measure ours(const std::string &path)
{
    return in_child([&] {
        int argc = 1;
        char name[] = "bench";
        char *argv[] = {name, nullptr};
        QApplication app(argc, argv);
        ConverterApp window;
        if (!path.empty())
            window.convert_file(path);
    });
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file of about size bytes made of the sample text over and over.
void make_file(const std::string &path, const std::string &unit, std::size_t size)
{
    std::ofstream out(path, std::ios::binary);
    std::string block;
    while (block.size() < (8u << 20))
        block += unit;
    for (std::size_t written = 0; written < size; written += block.size())
        out.write(block.data(), std::streamsize(block.size()));
}

std::string encoded(const std::string &sample, const std::string &encoding, const std::string &workdir)
{
    if (encoding == "UTF-8")
        return slurp(sample);
    const std::string out = workdir + "/unit." + encoding;
    std::system(("iconv -f UTF-8 -t " + encoding + " '" + sample + "' > '" + out + "'").c_str());
    return slurp(out);
}

void remove_outputs(const std::string &workdir)
{
    std::system(("rm -f '" + workdir + "'/変換後-* '" + workdir + "'/iconv.out").c_str());
}

void compare_with_tools(const std::string &sample, const std::string &workdir, std::size_t size)
{
    const Measure idle = ours("");
    std::printf("idle program: peak %.1f MiB; best of %d rounds each\n\n", idle.peak_mib, rounds);
    std::printf("%-10s %6s | %7s %6s %8s | %7s %6s %8s | %6s | %7s | %s\n", "case", "MiB", "ours s", "MB/s",
                "peak MiB", "tools s", "MB/s", "peak MiB", "ratio", "cat s", "(peak - idle) / input");

    struct Case { const char *label; const char *iconv_name; };
    for (const Case &c : {Case{"shift_jis", "CP932"}, Case{"euc-jp", "EUC-JP-MS"}, Case{"utf-8", "UTF-8"}}) {
        const std::string path = workdir + "/" + c.label + ".txt";
        make_file(path, encoded(sample, c.iconv_name, workdir), size);
        struct stat st;
        stat(path.c_str(), &st);
        const double mib = st.st_size / 1048576.0;
        // Read once so both sides start from a warm page cache.
        shell("cat '" + path + "' > /dev/null");

        // The machine is shared: each side runs several times, alternating, and keeps its best.
        Measure mine{1e9, 0}, tools{1e9, 0}, copy{1e9, 0};
        for (int round = 0; round < rounds; ++round) {
            copy = fastest_time_highest_peak(copy, shell("cat '" + path + "' > '" + workdir + "/iconv.out'"));
            remove_outputs(workdir);
            mine = fastest_time_highest_peak(mine, ours(path));
            remove_outputs(workdir);
            tools = fastest_time_highest_peak(tools, shell("uchardet '" + path + "' > /dev/null; iconv -f " + c.iconv_name
                                      + " -t UTF-8 '" + path + "' > '" + workdir + "/iconv.out'"));
        }
        remove_outputs(workdir);
        unlink(path.c_str());

        const double mb = st.st_size / 1e6;
        std::printf("%-10s %6.0f | %7.2f %6.0f %8.1f | %7.2f %6.0f %8.1f | %6.2f | %7.2f | %.3f\n", c.label, mib,
                    mine.seconds, mb / mine.seconds, mine.peak_mib, tools.seconds, mb / tools.seconds,
                    tools.peak_mib, mine.seconds / tools.seconds, copy.seconds, (mine.peak_mib - idle.peak_mib) / mib);
    }
}

// Dropping n files twice and converting them, in one application.
void batch(const std::string &sample, const std::string &workdir, int n)
{
    const std::string dir = workdir + "/batch" + std::to_string(n);
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    const std::string unit = slurp(sample);
    QList<QUrl> urls;
    for (int i = 0; i < n; ++i) {
        const std::string path = dir + "/file" + std::to_string(i) + ".txt";
        testutil::write_bytes(path, QByteArray::fromStdString(unit));
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
    }

    in_child([&] {
        int argc = 1;
        char name[] = "bench";
        char *argv[] = {name, nullptr};
        QApplication app(argc, argv);
        ConverterApp window;
        const double t0 = now();
        testutil::drop_urls(&window, urls);
        const double t1 = now();
        testutil::drop_urls(&window, urls);
        const double t2 = now();
        testutil::close_boxes_during([&] { window.convert_dropped_files(); });
        const double t3 = now();
        const int lines = testutil::plain_text(window, "log_box").count('\n') + 1;
        std::printf("%6d files | first drop %6.3f s | same again %6.3f s | convert %6.2f s | %d log lines\n",
                    n, t1 - t0, t2 - t1, t3 - t2, lines);
        std::fflush(stdout);
    });
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SAMPLE WORKDIR [SIZE_MIB]\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string sample = argv[1];
    const std::string workdir = argv[2];
    const std::size_t size = std::size_t(argc > 3 ? std::atoi(argv[3]) : 1024) << 20;

    compare_with_tools(sample, workdir, size);
    std::printf("\n");
    for (int n : {10000, 20000})
        batch(sample, workdir, n);
    return 0;
}
