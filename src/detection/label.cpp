#include "label.h"
#include "candidates.h"
#include "charclasses.h"
#include "codepoints.h"
#include "cjkcost.h"
#include "textcost.h"
#include "decoding/bytesink.h"
#include "decoding/encodings.h"
#include "decoding/utf8.h"

#include <algorithm>

// The detector names short files and files with few characters above ASCII
// wrongly: Japanese text a Latin code page or nothing, Western European text a
// code page of another language, short Chinese and Korean a single-byte code
// page. Where its name can be wrong, every reading the bytes may be in is
// weighed as text of its writing, and the detector's own wins unless another
// is far likelier.

namespace {

// How many bits likelier another reading must be than the detector's, which
// has seen the bytes as a whole: 2^8 times, or a bit for each byte above
// ASCII where there are fewer, as of a name or two the detector knows little;
// but for Thai, whose vowel and tone marks the detector has seen placed as
// Thai places them, always 2^8.
constexpr double detector_word = 8;
// For the code page of a rare language, which the detector names for Western
// European or Turkish text with a few accented letters: 2^2 times.
constexpr double rare_code_page_word = 2;
// For a Chinese or Korean name and a Japanese reading without kana, whose
// kanji are as well Chinese characters: 2^24 times.
constexpr double chinese_or_korean_word = 24;
// A Chinese or Korean reading that the detector did not name is one that
// Japanese users' files are seldom in.
constexpr double unnamed_chinese_or_korean = 6;
// Only short files are read as Chinese or Korean against the detector: it
// tells longer ones well.
constexpr std::size_t short_file = 1024;

// The code pages of the common languages that stand in for the rare ones.
const char *const common_code_pages[] = {"WINDOWS-1252", "WINDOWS-1250", "WINDOWS-1254"};

bool starts_with(std::string_view name, std::string_view prefix)
{
    return name.substr(0, prefix.size()) == prefix;
}

// The detector's names for single-byte code pages.
bool is_single_byte(std::string_view name)
{
    static const std::string_view prefixes[] = {"ISO-8859-", "WINDOWS-125", "KOI8-", "IBM8",
                                                "MAC-",      "TIS-620",     "VISCII"};
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [name](std::string_view prefix) { return starts_with(name, prefix); });
}

// The code pages of rare languages that the detector names for Western,
// Central European or Turkish text with a few accented letters. Russian DOS
// and Mac code pages (IBM866, IBM855, MAC-CYRILLIC) are not among them: text
// so named is what it is named.
bool is_rare_code_page(std::string_view name)
{
    static const std::string_view rare[] = {"VISCII",      "MAC-CENTRALEUROPE", "ISO-8859-3", "ISO-8859-4",
                                            "ISO-8859-10", "ISO-8859-13",       "ISO-8859-16", "IBM852",
                                            "IBM865",      "WINDOWS-1258"};
    return std::find(std::begin(rare), std::end(rare), name) != std::end(rare);
}

bool is_chinese_or_korean(std::string_view name)
{
    return name == "GB18030" || name == "BIG5" || name == "EUC-KR" || name == "UHC";
}

Writing writing_of(std::string_view name)
{
    if (name == "BIG5")
        return Writing::TraditionalChinese;
    if (name == "EUC-KR" || name == "UHC")
        return Writing::Korean;
    return name == "GB18030" ? Writing::SimplifiedChinese : Writing::Letters;
}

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

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// The start of what the decoder made, as much of it as was asked for, and
// whether it replaced any sequence of all it decoded; the rest is not kept.
class StartSink final : public ByteSink
{
public:
    explicit StartSink(std::size_t kept) : kept(kept) {}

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

// A file's bytes read in an encoding: the text of their weighed part, and
// whether every sequence of all of them is a character.
struct Decoded
{
    std::string text;
    bool valid;
};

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

bool holds_kana(std::string_view utf8)
{
    const std::u32string text = code_points(utf8);
    return std::any_of(text.begin(), text.end(), is_kana);
}

double detectors_word(std::string_view name, std::string_view bytes)
{
    const double most = is_rare_code_page(name) ? rare_code_page_word : detector_word;
    if (name == "TIS-620" || name == "ISO-8859-11" || name == "WINDOWS-874")
        return most;
    double word = 0;
    for (std::size_t i = 0; i < bytes.size() && word < most; ++i)
        word += static_cast<unsigned char>(bytes[i]) >= 0x80 ? 1 : 0;
    return std::min(word, most);
}

// A reading the bytes may be in: its encoding, its text, and what it costs
// beside what its text costs.
struct Contender
{
    const char *label;
    Writing writing;
    std::string text;
    double extra;
};

// The Japanese readings that the bytes are valid in; after a Chinese or
// Korean name, one without kana must be far likelier.
void add_japanese(std::vector<Contender> &contenders, std::string_view bytes, bool after_chinese_or_korean)
{
    for (const Candidate &encoding : japanese_candidates) {
        if (!could_be(encoding, bytes))
            continue;
        Decoded reading = decoded(encoding.label, bytes);
        if (!reading.valid)
            continue;
        const bool far_likelier = after_chinese_or_korean && !holds_kana(reading.text);
        const double extra = far_likelier ? chinese_or_korean_word - detector_word : 0;
        contenders.push_back({encoding.label, encoding.writing, std::move(reading.text), extra});
    }
}

// Short Chinese or Korean text that the detector took for a single-byte code
// page, or named nothing for: the one of GB18030, BIG5 and UHC that reads the
// bytes as the characters its code page puts first, where exactly one does.
// Where more do, the bytes are as well Japanese kanji (EUC-JP's are valid in
// GB18030 and UHC alike), and none is taken.
void add_chinese_or_korean(std::vector<Contender> &contenders, std::string_view bytes)
{
    std::vector<Contender> first;
    for (const Candidate &encoding : chinese_or_korean_candidates) {
        if (!could_be(encoding, bytes))
            continue;
        Decoded reading = decoded(encoding.label, bytes);
        if (reading.valid && holds_only_first_characters(reading.text, encoding.writing))
            first.push_back({encoding.label, encoding.writing, std::move(reading.text), unnamed_chinese_or_korean});
    }
    if (first.size() == 1)
        contenders.push_back(std::move(first.front()));
}

void add_common_code_pages(std::vector<Contender> &contenders, std::string_view bytes)
{
    for (const char *label : common_code_pages) {
        Decoded reading = decoded(label, bytes);
        if (reading.valid)
            contenders.push_back({label, Writing::Letters, std::move(reading.text), 0});
    }
}

} // namespace

std::vector<Reading> weighed_readings(std::string_view detected, std::string_view bytes)
{
    const bool unnamed = detected.empty() || detected == "UTF-8" || detected == "ASCII";
    if (unnamed ? is_valid_utf8(bytes) : !is_single_byte(detected) && !is_chinese_or_korean(detected))
        return {};
    std::vector<Contender> contenders;
    add_japanese(contenders, bytes, is_chinese_or_korean(detected));
    if (!is_chinese_or_korean(detected) && bytes.size() <= short_file)
        add_chinese_or_korean(contenders, bytes);
    if (is_rare_code_page(detected))
        add_common_code_pages(contenders, bytes);
    if (contenders.empty())
        return {};
    // No name, or UTF-8 that the bytes are not: any reading that is text beats U+FFFD throughout.
    const std::string name(detected);
    std::vector<Reading> readings{{detected.empty() ? "utf-8" : name,
                                   unnamed ? noise_cost(weighed_part(bytes))
                                           : text_cost(decoded(name, bytes).text, writing_of(name))
                                               - detectors_word(name, bytes)}};
    // Each is counted only as far as it could still cost less than the detector's.
    for (const Contender &contender : contenders) {
        const double cost = text_cost(contender.text, contender.writing, readings.front().cost - contender.extra);
        if (cost != impossible)
            readings.push_back({contender.label, cost + contender.extra});
    }
    return readings;
}

std::string encoding_label(std::string_view detected, std::string_view bytes)
{
    const std::vector<Reading> readings = weighed_readings(detected, bytes);
    if (readings.empty())
        return detected.empty() ? "utf-8" : std::string(detected);
    // The first of the cheapest: the detector's own, then Shift_JIS, as most such files are in.
    return std::min_element(readings.begin(), readings.end(),
                            [](const Reading &a, const Reading &b) { return a.cost < b.cost; })
        ->label;
}
