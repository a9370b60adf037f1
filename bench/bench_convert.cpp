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

#include "converterapp.h"
#include "testutil.h"

#include <QApplication>
#include <QTest>

#include <iconv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int rounds = 3;

struct Measure
{
    double seconds = 1e9;
    double peak_mib = 0;
};

// Keeps the shorter time and the higher peak: the figures a user can count on.
Measure fastest_time_highest_peak(const Measure &a, const Measure &b)
{
    return {std::min(a.seconds, b.seconds), std::max(a.peak_mib, b.peak_mib)};
}

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs work in a child process, which reports its own timings through a
// pipe; returns them with the child's wall time and peak resident memory.
Measure in_child(const std::function<std::vector<double>()> &work, std::vector<double> *reported = nullptr)
{
    sync();
    std::fflush(stdout);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return {};
    const double start = now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        const std::vector<double> figures = work();
        const ssize_t n = write(pipe_fds[1], figures.data(), figures.size() * sizeof(double));
        _exit(n < 0 ? 1 : 0);
    }
    close(pipe_fds[1]);
    std::vector<double> figures(8);
    const ssize_t n = read(pipe_fds[0], figures.data(), figures.size() * sizeof(double));
    close(pipe_fds[0]);
    int status = 0;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "child failed\n");
    figures.resize(n > 0 ? std::size_t(n) / sizeof(double) : 0);
    if (reported)
        *reported = figures;
    return {now() - start, usage.ru_maxrss / 1024.0};
}

Measure shell(const std::string &command)
{
    return in_child([&]() -> std::vector<double> {
        execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
        _exit(127);
    });
}

// Lets the window lay out and paint what changed, as the event loop would
// before the user sees it.
void paint(QWidget &window)
{
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
}

// In a fresh application on the display: the window shown, the files dropped
// and painted (drops times over), the button's run until its box opens.
// Reports each drop's seconds and the run's; with no files, only shows the window.
Measure through_window(const std::vector<std::string> &paths, bool accessibility, std::vector<double> &times,
                       int drops = 1)
{
    return in_child(
        [&]() -> std::vector<double> {
            if (accessibility)
                setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
            else
                unsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
            int argc = 1;
            char name[] = "pernora";
            char *argv[] = {name, nullptr};
            QApplication app(argc, argv);
            ConverterApp window;
            window.show();
            if (!QTest::qWaitForWindowExposed(&window))
                _exit(1);
            paint(window);
            if (paths.empty())
                return {};
            QList<QUrl> urls;
            for (const std::string &path : paths)
                urls << testutil::file_url(path);
            std::vector<double> seconds;
            for (int drop = 0; drop < drops; ++drop) {
                const double t0 = now();
                testutil::drop_urls(&window, urls);
                paint(window);
                seconds.push_back(now() - t0);
            }
            const double t1 = now();
            double t2 = 0;
            testutil::close_boxes_during([&] {
                QTimer::singleShot(0, [&] { t2 = now(); });
                window.convert_dropped_files();
            });
            paint(window);
            seconds.push_back(t2 > 0 ? t2 - t1 : now() - t1);
            return seconds;
        },
        &times);
}

// Runs a shell command that prepares or cleans up, and says so if it fails.
void run_command(const std::string &command)
{
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "failed: %s\n", command.c_str());
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// UTF-8 text in the encoding, as glibc writes it; a character the encoding
// lacks is approximated, as the programs that write such files do.
std::string encoded(const std::string &text, const std::string &encoding)
{
    const iconv_t descriptor = iconv_open((encoding + "//TRANSLIT").c_str(), "UTF-8");
    if (descriptor == iconv_t(-1)) {
        std::fprintf(stderr, "iconv has no %s\n", encoding.c_str());
        std::exit(1);
    }
    std::string out(4 * text.size() + 4, '\0');
    char *in = const_cast<char *>(text.data());
    std::size_t in_left = text.size();
    char *o = &out[0];
    std::size_t out_left = out.size();
    while (in_left > 0 && iconv(descriptor, &in, &in_left, &o, &out_left) == std::size_t(-1)) {
        // Not even approximated: left out.
        ++in;
        --in_left;
    }
    iconv(descriptor, nullptr, nullptr, &o, &out_left);
    iconv_close(descriptor);
    out.resize(out.size() - out_left);
    return out;
}

// A file of about size bytes: whole copies of filler, then tail once.
void make_file(const std::string &path, const std::string &filler, std::size_t size, const std::string &tail)
{
    std::ofstream out(path, std::ios::binary);
    std::string block;
    while (block.size() < (8u << 20))
        block += filler;
    std::size_t written = 0;
    for (; written + block.size() <= size; written += block.size())
        out.write(block.data(), std::streamsize(block.size()));
    const std::size_t rest = (size - written) / filler.size() * filler.size();
    out.write(block.data(), std::streamsize(rest));
    out.write(tail.data(), std::streamsize(tail.size()));
}

void remove_outputs(const std::string &workdir)
{
    run_command("rm -f '" + workdir + "'/変換後-* '" + workdir + "'/tools.out");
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
        shell("cat '" + path + "' > /dev/null");

        Measure mine, tools, copy;
        for (int round = 0; round < rounds; ++round) {
            copy = fastest_time_highest_peak(copy, shell("cat '" + path + "' > '" + workdir + "/tools.out'"));
            remove_outputs(workdir);
            const Measure run = through_window({path}, false, times);
            mine = fastest_time_highest_peak(mine, {times.size() == 2 ? times.back() : 1e9, run.peak_mib});
            remove_outputs(workdir);
            tools = fastest_time_highest_peak(tools, shell("uchardet '" + path + "' > /dev/null; iconv -f " + c.iconv_name
                                                           + " -t UTF-8 '" + path + "' > '" + workdir + "/tools.out'"));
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

// The texts of the batch and the encodings each is written in, as files of
// that language come.
struct Sample
{
    const char *file;   // beside the Japanese sample
    std::vector<const char *> encodings;
};

const Sample batch_samples[] = {
    {"sample-ja.txt", {"CP932", "EUC-JP-MS", "ISO-2022-JP", "UTF-8", "UTF-16"}},
    {"sample-ru.txt", {"CP1251", "KOI8-R", "IBM866", "UTF-8"}},
    {"sample-zh.txt", {"GB18030", "UTF-8"}},
    {"sample-ko.txt", {"CP949", "UTF-8"}},
    {"sample-fr.txt", {"CP1252", "ISO-8859-15", "UTF-8"}},
};

// Characters (not bytes) from..from+count of text, wrapping round at its end.
std::string slice(const std::string &text, std::size_t from, std::size_t count)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    }
    std::string out;
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t c = (from + n) % starts.size();
        const std::size_t next = c + 1 < starts.size() ? starts[c + 1] : text.size();
        out.append(text, starts[c], next - starts[c]);
    }
    return out;
}

// n files that take turns through the samples and their encodings, each a
// slice of 200 to 900 characters from a random place in its text.
std::vector<std::string> make_batch(const std::string &sample_dir, const std::string &dir, int n)
{
    std::vector<std::pair<std::string, const char *>> kinds;   // text, encoding
    for (const Sample &sample : batch_samples) {
        const std::string text = slurp(sample_dir + "/" + sample.file);
        for (const char *encoding : sample.encodings)
            kinds.emplace_back(text, encoding);
    }
    std::mt19937 random(2026);
    std::vector<std::string> paths;
    for (int i = 0; i < n; ++i) {
        const auto &kind = kinds[std::size_t(i) % kinds.size()];
        const std::string text = slice(kind.first, random() % kind.first.size(), 200 + random() % 701);
        paths.push_back(dir + "/file" + std::to_string(i) + ".txt");
        testutil::write_bytes(paths.back(), QByteArray::fromStdString(encoded(text, kind.second)));
    }
    return paths;
}

// What the detector names the files, most common first, as one line.
std::string labels_of(const std::string &dir)
{
    const std::string list = dir + ".labels";
    run_command("(cd '" + dir + "' && ls | xargs -n 1000 uchardet) | awk '{ print $NF }' | sort | uniq -c | sort -rn > '"
                + list + "'");
    std::istringstream lines(slurp(list));
    std::string line, out;
    for (int count; lines >> count && std::getline(lines, line);)
        out += (out.empty() ? "" : ", ") + line.substr(1) + " " + std::to_string(count);
    unlink(list.c_str());
    return out;
}

void batches(const std::string &sample, const std::string &workdir, int n)
{
    const std::string dir = workdir + "/batch";
    run_command("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
    const std::string sample_dir = sample.substr(0, sample.rfind('/') + 1);
    const std::vector<std::string> paths = make_batch(sample_dir.empty() ? "." : sample_dir, dir, n);
    // uchardet's command keeps every file open, so it is given a thousand at a time.
    const std::string detector = "cd '" + dir + "' && ls | xargs -n 1000 uchardet > /dev/null";

    std::printf("%d small files (slices of %zu texts in their encodings, 0.2-3 KB), dropped twice, through the shown "
                "window\nlabels: %s\n\n",
                n, std::size(batch_samples), labels_of(dir).c_str());
    std::printf("%-13s | %9s %9s %7s %9s | %9s %10s %6s\n", "accessibility", "1 drop s", "all drop s", "extra",
                "again s", "convert s", "uchardet s", "ratio");
    for (const bool accessibility : {false, true}) {
        double one = 1e9, all = 1e9, again = 1e9, convert = 1e9, detect = 1e9;
        for (int round = 0; round < rounds; ++round) {
            std::vector<double> times;
            through_window({paths[0]}, accessibility, times);
            run_command("rm -f '" + dir + "'/変換後-*");
            if (times.size() == 2)
                one = std::min(one, times[0]);
            detect = std::min(detect, shell(detector).seconds);
            through_window(paths, accessibility, times, 2);
            run_command("rm -f '" + dir + "'/変換後-*");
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
                "ratio: the conversion, after both drops, / uchardet over the same files (goal <= 1.5)\n");
    run_command("rm -rf '" + dir + "'");
}

} // namespace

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
