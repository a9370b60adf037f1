#include "corpus.h"
#include "harness.h"
#include "filetestutil.h"

#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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

// The texts of the batch and the encodings each is written in, as files of
// that language come.
struct Sample
{
    const char *file;   // beside the Japanese sample
    std::vector<const char *> encodings;
};

static const Sample batch_samples[] = {
    {"sample-ja.txt", {"CP932", "EUC-JP-MS", "ISO-2022-JP", "UTF-8", "UTF-16"}},
    {"sample-ru.txt", {"CP1251", "KOI8-R", "IBM866", "UTF-8"}},
    {"sample-zh.txt", {"GB18030", "UTF-8"}},
    {"sample-ko.txt", {"CP949", "UTF-8"}},
    {"sample-fr.txt", {"CP1252", "ISO-8859-15", "UTF-8"}},
};

// Characters (not bytes) from..from+count of text, wrapping round at its end.
static std::string slice(const std::string &text, std::size_t from, std::size_t count)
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

std::string labels_of(const std::string &dir)
{
    const std::string list = dir + ".labels";
    run_command("(cd " + quoted(dir) + " && ls | xargs -n 1000 uchardet) | awk '{ print $NF }' | sort | uniq -c | sort -rn > "
                + quoted(list));
    std::istringstream lines(slurp(list));
    std::string line, out;
    for (int count; lines >> count && std::getline(lines, line);)
        out += (out.empty() ? "" : ", ") + line.substr(1) + " " + std::to_string(count);
    unlink(list.c_str());
    return out;
}

std::size_t batch_texts()
{
    return std::size(batch_samples);
}
