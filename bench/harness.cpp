#include "harness.h"
#include "testutil.h"

#include <QApplication>
#include <QTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

Measure fastest_time_highest_peak(const Measure &a, const Measure &b)
{
    return {std::min(a.seconds, b.seconds), std::max(a.peak_mib, b.peak_mib)};
}

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Measure in_child(const std::function<std::vector<double>()> &work, std::vector<double> *reported)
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

void paint(QWidget &window)
{
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
}

double seconds_of_run(ConverterApp &window)
{
    const double start = now();
    double done = 0;
    testutil::close_boxes_during([&] {
        QTimer::singleShot(0, [&] { done = now(); });
        window.convert_dropped_files();
    });
    paint(window);
    return (done > 0 ? done : now()) - start;
}

Measure in_shown_window(bool accessibility, const std::function<std::vector<double>(ConverterApp &)> &work,
                        std::vector<double> *reported)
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
            return work(window);
        },
        reported);
}

Measure through_window(const std::vector<std::string> &paths, bool accessibility, std::vector<double> &times,
                       int drops)
{
    return in_shown_window(
        accessibility,
        [&](ConverterApp &window) -> std::vector<double> {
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
            seconds.push_back(seconds_of_run(window));
            return seconds;
        },
        &times);
}

void run_command(const std::string &command)
{
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "failed: %s\n", command.c_str());
}

std::string quoted(const std::string &path)
{
    std::string word = "'";
    for (const char c : path)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}
