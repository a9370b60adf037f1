#ifndef PERNORA_BENCH_CORPUS_H
#define PERNORA_BENCH_CORPUS_H

// The files the benchmark converts, made from the sample texts.

#include <cstddef>
#include <string>
#include <vector>

std::string slurp(const std::string &path);

// UTF-8 text in the encoding, as glibc writes it; a character the encoding
// lacks is approximated, as the programs that write such files do.
std::string encoded(const std::string &text, const std::string &encoding);

// A file of about size bytes: whole copies of filler, then tail once.
void make_file(const std::string &path, const std::string &filler, std::size_t size, const std::string &tail);

// How many texts the batch is made of.
std::size_t batch_texts();

// n files that take turns through the samples and their encodings, each a
// slice of 200 to 900 characters from a random place in its text.
std::vector<std::string> make_batch(const std::string &sample_dir, const std::string &dir, int n);

// What the detector names the files, most common first, as one line.
std::string labels_of(const std::string &dir);

#endif
