#ifndef PERNORA_BENCH_REPORTS_H
#define PERNORA_BENCH_REPORTS_H

#include <cstddef>
#include <string>

// Big files, each converted through the window beside the command-line tools.
void big_files(const std::string &sample, const std::string &workdir, std::size_t big, std::size_t huge);

// A batch of n small files, dropped twice and converted, beside uchardet alone.
void batches(const std::string &sample, const std::string &workdir, int n);

#endif
