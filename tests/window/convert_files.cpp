// Converts the files named on the command line as the window does when they
// are dropped on it and the button is pressed, and prints the log, for the
// tests that drive the program from outside (other file systems, killing it).
//
//   convert_files FILE... > LOG

#include "testutil.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i)
        urls << testutil::file_url(argv[i]);
    ConverterApp window;
    testutil::drop_urls(&window, urls);
    testutil::close_boxes_during([&] { window.convert_dropped_files(); });
    std::fputs(testutil::plain_text(window, "log_box").toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
