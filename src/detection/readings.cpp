#include "readings.h"
#include "decoding/bytesink.h"
#include "decoding/encodings.h"

#include <algorithm>

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// The start of what the decoder made, as much of it as was asked for, and
// whether it replaced any sequence of all it decoded; the rest is not kept.
class StartSink final : public ByteSink
{
public:
    explicit StartSink(std::size_t start_size)
        : kept(start_size) {}

    void write(const char *data, std::size_t size) override
    {
        const std::string_view piece(data, size);
        start.append(piece.substr(0, kept - start.size()));
        // A U+FFFD may be split between two pieces: the last two bytes of the one before are kept.
        std::string seam = tail;
        seam.append(piece.substr(0, 2));
        replaced = replaced || seam.find(replacement) != std::string::npos
                   || piece.find(replacement) != std::string_view::npos;
        tail = size >= 2 ? std::string(piece.substr(size - 2))
                         : seam.substr(seam.size() - std::min<std::size_t>(2, seam.size()));
    }

    std::string start;
    bool replaced = false;

private:
    std::size_t kept;
    std::string tail;
};

// How much of the part's text is the whole's: the two agree up to where the
// cut splits a character, which the part's decoder ends with a U+FFFD or a
// different character; that character goes, and what follows it.
std::size_t agreeing_size(const std::string &part, const std::string &whole)
{
    const auto differs = std::mismatch(part.begin(), part.end(), whole.begin(), whole.end()).first;
    std::size_t size = std::size_t(differs - part.begin());
    while (size > 0 && size < part.size() && (static_cast<unsigned char>(part[size]) & 0xC0) == 0x80)
        --size;
    return size;
}

} // namespace

// How much of a file its readings are weighed over: the lines in its first
// 64 KiB, as a long file is told by its start as well as by all of it, and its
// readings are not held in memory whole; where no line ends there (records
// without line breaks, or ended by CR alone), its first 64 KiB, each reading
// then cut at its own last whole character.
std::string_view weighed_part(std::string_view bytes)
{
    constexpr std::size_t weighed = 64 * 1024;
    if (bytes.size() <= weighed)
        return bytes;
    const std::size_t line_end = bytes.rfind('\n', weighed);
    return bytes.substr(0, line_end == std::string_view::npos ? weighed : line_end + 1);
}

Decoded decoded(const std::string &label, std::string_view bytes)
{
    const std::string_view part = weighed_part(bytes);
    StringSink sink;
    make_decoder(label)->decode(part, sink);
    if (part.size() == bytes.size()) {
        const bool valid = sink.text.find(replacement) == std::string::npos;
        return {std::move(sink.text), valid};
    }
    // The whole from its start by one decoder, so that a shift state carries
    // over into the rest, kept only as far as the part's text goes.
    StartSink whole(sink.text.size());
    make_decoder(label)->decode(bytes, whole);
    sink.text.resize(agreeing_size(sink.text, whole.start));
    return {std::move(sink.text), !whole.replaced};
}

// What the decoder for label makes of bytes that end where no character does.
std::string decoded_start(const std::string &label, std::string_view bytes)
{
    StringSink sink;
    make_decoder(label)->decode(bytes, sink);
    // A character the start's end cuts in two is not the reading's.
    const std::string_view text(sink.text);
    if (text.size() >= replacement.size() && text.substr(text.size() - replacement.size()) == replacement)
        sink.text.resize(text.size() - replacement.size());
    return std::move(sink.text);
}

// The start of the weighed part that every reading is weighed over first: up
// to the first space, tab or line break past 128 bytes, which no encoding here
// takes as part of a character, so that each reading of it stands for the
// same bytes; where there is none in the first 4 KiB (records, or bytes that
// are no text), the first 512 bytes, whose readings may end inside a
// character. Empty where that is all of it.
std::string_view start_of(std::string_view part)
{
    constexpr std::size_t cut = 512;
    const std::size_t end = part.substr(0, 4096).find_first_of(" \t\r\n", 128);
    const std::size_t size = end == std::string_view::npos ? cut : end + 1;
    return size >= part.size() ? std::string_view() : part.substr(0, size);
}

std::size_t bytes_above_ascii(std::string_view bytes)
{
    return std::size_t(std::count_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; }));
}

// The words of the weighed part that hold a byte above ASCII, each with the
// space or line break after it. Where every reading weighed whole writes the
// Latin alphabet, the words of ASCII letters alone are the same in all and
// cost the same in each of its languages: only these tell the readings apart.
std::string words_above_ascii(std::string_view part)
{
    std::string words;
    for (std::size_t begin = 0; begin < part.size();) {
        const std::size_t end = std::min(part.find_first_of(" \t\r\n", begin), part.size());
        const std::string_view word = part.substr(begin, end - begin);
        if (bytes_above_ascii(word) > 0) {
            words.append(word);
            words.push_back(end < part.size() ? part[end] : ' ');
        }
        begin = end + 1;
    }
    return words;
}
