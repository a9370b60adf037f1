// Measures how the window copes with one very long name without break points,
// as any drag source can offer: the real window shown on a display, the URL
// dropped and painted, then the button's run until its closing box opens. The
// name names no file, so the run logs it once more as skipped.
//
//   bench_longname KIB...
//
// Run it through bench/run.sh, which provides the display. Each length is
// timed in a window of its own; the time should grow with the length, not
// with its square.

#include "converterapp.h"
#include "harness.h"
#include "testutil.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void time_long_name(std::size_t kib)
{
    ConverterApp window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::exit(1);
    paint(window);
    const std::string path = "/tmp/" + std::string(kib << 10, 'x');

    const double t0 = now();
    testutil::drop_urls(&window, {testutil::file_url(path)});
    paint(window);
    const double dropped = now() - t0;
    std::printf("%9zu | %7.2f | %10.2f\n", kib, dropped, seconds_of_run(window));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s KIB...\n", argv[0]);
        return 2;
    }
    int qt_argc = 1;
    QApplication app(qt_argc, argv);
    std::printf("A name of one run without break points, through the shown window\n\n");
    std::printf("name KiB  | drop s  | convert s\n");
    for (int i = 1; i < argc; ++i)
        time_long_name(std::size_t(std::atol(argv[i])));
    std::printf("\ndrop: the drop until painted; convert: the button's run until its box opens\n");
    return 0;
}
