// What label each file of a set gets, and whether its copy comes out exact:
// with the detector's name alone (as the program took it before it looked at
// Japanese text again) and with the rule the program follows now.
//
// Reads lines "PATH<TAB>LABEL" from standard input, LABEL being the encoding
// the file is really in, as the decoder table names it. Writes for each
//   LABEL<TAB>DETECTED<TAB>CHOSEN<TAB>EXACT-ALONE<TAB>EXACT-NOW
// where DETECTED is the detector's name ("-" for none), CHOSEN the label the
// program gives, and the EXACTs 1 when that copy is the one LABEL's decoder makes.
// A line may go on "<TAB>TEXT", TEXT a file of the UTF-8 text the file was
// made from, which the copies are then held against instead ("-" to hold them
// against LABEL's copy still); one more EXACT follows, for LABEL's decoder.
// After TEXT may come any number of "<TAB>OTHER", each the label another
// program guessed, and one EXACT for each, in their order: "-" is a guess of
// no encoding, read as the program reads a file unnamed, and a label no
// decoder knows makes no copy, so it is never exact.
// A last line "time DETECTOR-SECONDS LOOK-SECONDS" tells what the detector and
// the second look (the choice of label after it) took over all the files.
#include "detection/detect.h"
#include "decoding/bytesink.h"
#include "decoding/encodings.h"
#include "detection/unicodetext.h"
#include "detection/label.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string decoded(const std::string &label, const std::string &bytes)
{
    StringSink sink;
    decoder_for_label(label).decoder->decode(bytes, sink);
    return sink.text;
}

// A name that no decoder knows counts as wrong, not as decoder_for_label's forced
// UTF-8: else a peer's odd name would come out right wherever the file is UTF-8.
bool exact_with_guess(const std::string &guess, const std::string &bytes, const std::string &right)
{
    std::unique_ptr<Decoder> decoder;
    try {
        decoder = make_decoder(guess == "-" ? "utf-8" : guess);
    } catch (const DecoderRefused &) {
        return false;
    }
    StringSink sink;
    decoder->decode(bytes, sink);
    return sink.text == right;
}

std::string file_contents(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> fields(const std::string &line)
{
    std::vector<std::string> parts;
    std::istringstream in(line);
    for (std::string part; std::getline(in, part, '\t');)
        parts.push_back(part);
    return parts;
}

} // namespace

int main()
{
    // The tables of the second look are built once, on the first call that needs each: not timed.
    // 日本 in Shift_JIS is as well Chinese and Korean, and letters of a code page.
    encoding_label("WINDOWS-1252", "\x93\xfa\x96\x7b");
    Detector detector;
    using Clock = std::chrono::steady_clock;
    Clock::duration detecting{}, looking{};
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::vector<std::string> row = fields(line);
        const std::string &truth = row.at(1);
        const std::string bytes = file_contents(row[0]);
        const bool against_text = row.size() >= 3;

        const Clock::time_point start = Clock::now();
        const std::string name = detector.name_for(bytes);
        const Clock::time_point detected = Clock::now();
        const std::string decided = unicode_label(bytes);
        const std::string now = decided.empty() ? encoding_label(name, bytes) : decided;
        looking += Clock::now() - detected;
        detecting += detected - start;
        const std::string alone = decoder_for_label(name.empty() ? "utf-8" : name).label;
        const std::string right = against_text && row[2] != "-" ? file_contents(row[2]) : decoded(truth, bytes);
        std::cout << truth << '\t' << (name.empty() ? "-" : name) << '\t' << now << '\t'
                  << (decoded(alone, bytes) == right) << '\t' << (decoded(now, bytes) == right);
        if (against_text) {
            std::cout << '\t' << (decoded(truth, bytes) == right);
            for (std::size_t guess = 3; guess < row.size(); ++guess)
                std::cout << '\t' << exact_with_guess(row[guess], bytes, right);
        }
        std::cout << '\n';
    }
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    std::cout << "time " << seconds(detecting) << ' ' << seconds(looking) << '\n';
}
