// Measures how the window copes with very long paths, as any drag source can
// offer them: the real window shown on a display, a text/uri-list dropped and
// painted, then the button's run until its closing box opens. First the
// longest path a file can have, which is listed and converted; then lists no
// file can be named in, of one URL of each given size and of 2,000 URLs of
// 20 KB, which are refused.
//
//   bench_longname MIB...
//
// Run it through bench/run.sh, which provides the display. Each list is
// dropped in a fresh process of its own, best of a few rounds; the time
// should grow with the list's length, and stay far below a second.

#include "converterapp.h"
#include "harness.h"
#include "testutil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// A file whose path is as long as any can be: a folder part of PATH_MAX - 1
// bytes, and a name that leaves room for the copy's prefix. Removed with its
// folders when it goes.
class LongestPath
{
public:
    LongestPath()
    {
        char top[] = "/tmp/pernora-longname-XXXXXX";
        if (mkdtemp(top) == nullptr)
            std::exit(1);
        folders.push_back(top);
        while (folders.back().size() < PATH_MAX - 1) {
            const std::size_t room = PATH_MAX - 1 - folders.back().size() - 1;
            folders.push_back(folders.back() + '/' + std::string(std::min<std::size_t>(NAME_MAX, room), 'f'));
            if (mkdir(folders.back().c_str(), 0755) != 0)
                std::exit(1);
        }
        folder = ::open(folders.back().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int file = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const std::string text = "長い名前のファイルです。\n";
        if (file < 0 || write(file, text.data(), text.size()) != ssize_t(text.size()))
            std::exit(1);
        ::close(file);
    }
    ~LongestPath()
    {
        unlinkat(folder, name.c_str(), 0);
        unlinkat(folder, ("変換後-" + name).c_str(), 0);
        ::close(folder);
        for (auto f = folders.rbegin(); f != folders.rend(); ++f)
            rmdir(f->c_str());
    }
    LongestPath(const LongestPath &) = delete;
    LongestPath &operator=(const LongestPath &) = delete;

    std::string path() const { return folders.back() + '/' + name; }

private:
    std::vector<std::string> folders;
    int folder = -1;
    const std::string name = std::string(NAME_MAX - std::string("変換後-").size() - 4, 'x') + ".txt";
};

// The list that make_list makes, dropped on a fresh window in a process of
// its own, the best of rounds: seconds of the drop until painted and of the
// run, and the peak memory.
void time_drop(const std::string &what, const std::function<QByteArray()> &make_list)
{
    Measure best;
    std::vector<double> fastest{1e9, 1e9};
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> seconds;
        const Measure measure = in_shown_window(
            false,
            [&](ConverterApp &window) -> std::vector<double> {
                const QByteArray list = make_list();
                const double t0 = now();
                testutil::drop_uri_list(&window, list);
                paint(window);
                const double dropped = now() - t0;
                return {dropped, seconds_of_run(window)};
            },
            &seconds);
        best = fastest_time_highest_peak(best, measure);
        for (std::size_t i = 0; i < seconds.size() && i < fastest.size(); ++i)
            fastest[i] = std::min(fastest[i], seconds[i]);
    }
    std::printf("%-34s | %7.2f | %9.2f | %8.0f\n", what.c_str(), fastest[0], fastest[1], best.peak_mib);
    std::fflush(stdout);
}

QByteArray url_list(int count, std::size_t bytes)
{
    const QByteArray url = "file:///tmp/" + QByteArray(int(bytes), 'x') + "\r\n";
    return url.repeated(count);
}

} // namespace

int main(int argc, char *argv[])
{
    std::printf("Long paths dropped on the shown window, each list in a fresh one\n\n");
    std::printf("%-34s | drop s  | convert s | peak MiB\n", "dropped");
    {
        const LongestPath longest;
        time_drop("longest path a file has, " + std::to_string(longest.path().size()) + " B",
                  [&] { return testutil::file_url(longest.path()).toEncoded() + "\r\n"; });
    }
    for (int i = 1; i < argc; ++i) {
        const std::size_t mib = std::size_t(std::atol(argv[i]));
        time_drop("one URL of " + std::to_string(mib) + " MiB, refused", [&] { return url_list(1, mib << 20); });
    }
    time_drop("2,000 URLs of 20 KB, refused", [] { return url_list(2000, 20000); });
    std::printf("\ndrop: the drop until painted; convert: the button's run until its box opens\n");
    return 0;
}
