#ifndef PERNORA_BENCH_HARNESS_H
#define PERNORA_BENCH_HARNESS_H

// Runs what is measured in fresh processes: the program's window on the
// display, or a shell command, and reports their wall time and peak memory.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

constexpr int rounds = 3;

struct Measure
{
    double seconds = 1e9;
    double peak_mib = 0;
};

// Keeps the shorter time and the higher peak: the figures a user can count on.
Measure fastest_time_highest_peak(const Measure &a, const Measure &b);

double now();

class ConverterApp;

// Lets the window lay out and paint what changed, as the event loop would
// before the user sees it.
void paint(QWidget &window);

// Presses the button's run on the window; the seconds until its closing box
// opens, and the window painted after.
double seconds_of_run(ConverterApp &window);

// Runs work in a child process, which reports its own timings through a
// pipe; returns them with the child's wall time and peak resident memory.
Measure in_child(const std::function<std::vector<double>()> &work, std::vector<double> *reported = nullptr);

Measure shell(const std::string &command);

// In a child process, a fresh application on the display with the window
// shown and painted, and accessibility on or off; then work on the window,
// whose timings it reports.
Measure in_shown_window(bool accessibility, const std::function<std::vector<double>(ConverterApp &)> &work,
                        std::vector<double> *reported);

// In a fresh application on the display: the window shown, the files dropped
// and painted (drops times over), the button's run until its box opens.
// Reports each drop's seconds and the run's; with no files, only shows the window.
Measure through_window(const std::vector<std::string> &paths, bool accessibility, std::vector<double> &times,
                       int drops = 1);

// Runs a shell command that prepares or cleans up, and says so if it fails.
void run_command(const std::string &command);

// path as one word of a shell command, whatever bytes it holds.
std::string quoted(const std::string &path);

#endif
