#include "label.h"
#include "readings.h"
#include "candidates.h"
#include "charclasses.h"
#include "codepoints.h"
#include "costs.h"
#include "declared.h"
#include "textcost.h"
#include "decoding/utf8.h"

#include <algorithm>

// The detector names short files and files with few characters above ASCII
// wrongly: Japanese text a Latin code page or nothing, Western European text a
// code page of another language, short Chinese and Korean a single-byte code
// page. Where its name can be wrong, every reading the bytes are valid in is
// weighed as text of its writing, the same way for all: what its text costs,
// less what the detector's name and the file's own declaration say for it,
// more where Japanese users' files are seldom in its encoding. The cheapest is
// the label.

namespace {

bool starts_with(std::string_view name, std::string_view prefix)
{
    return name.substr(0, prefix.size()) == prefix;
}

// The detector's names for single-byte code pages.
bool is_single_byte(std::string_view name)
{
    static const std::string_view prefixes[] = {"ISO-8859-", "WINDOWS-125", "KOI8-", "IBM8",
                                                "MAC-", "TIS-620", "VISCII"};
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [name](std::string_view prefix) { return starts_with(name, prefix); });
}

// The code pages of rare languages that the detector names for Western,
// Central European or Turkish text with a few accented letters. Russian DOS
// and Mac code pages (IBM866, IBM855, MAC-CYRILLIC) are not among them: text
// so named is what it is named.
bool is_rare_code_page(std::string_view name)
{
    static const std::string_view rare[] = {"VISCII", "MAC-CENTRALEUROPE", "ISO-8859-3", "ISO-8859-4",
                                            "ISO-8859-10", "ISO-8859-13", "ISO-8859-16", "IBM852",
                                            "IBM865", "WINDOWS-1258"};
    return std::find(std::begin(rare), std::end(rare), name) != std::end(rare);
}

bool is_chinese_or_korean(std::string_view name)
{
    return name == "GB18030" || name == "BIG5" || name == "EUC-KR" || name == "UHC";
}

WritingSystem writing_of(std::string_view name)
{
    if (name == "BIG5")
        return WritingSystem::TraditionalChinese;
    if (name == "EUC-KR" || name == "UHC")
        return WritingSystem::Korean;
    return name == "GB18030" ? WritingSystem::SimplifiedChinese : WritingSystem::Letters;
}

bool holds_kana(std::string_view utf8)
{
    const std::u32string text = code_points(utf8);
    return std::any_of(text.begin(), text.end(), is_kana);
}

// What the detector's name says for its reading: a bit for each byte above
// ASCII, up to its word; for Thai always all of it, as the detector has seen
// the vowel and tone marks placed as Thai places them.
double detectors_word(std::string_view name, std::string_view bytes)
{
    const double most = is_rare_code_page(name) ? costs::rare_code_page_word : costs::detector_word;
    if (name == "TIS-620" || name == "ISO-8859-11" || name == "WINDOWS-874")
        return most;
    double word = 0;
    for (std::size_t i = 0; i < bytes.size() && word < most; ++i)
        word += static_cast<unsigned char>(bytes[i]) >= 0x80 ? 1 : 0;
    return std::min(word, most);
}

// What a reading costs beside its text, by how seldom Japanese users' files
// are in its encoding, for bytes the detector named so.
double prior(const Candidate &encoding, std::string_view detected, const std::string &text)
{
    switch (encoding.writing) {
    case WritingSystem::Japanese:
        return is_chinese_or_korean(detected) && !holds_kana(text) ? costs::japanese_without_kana_after_chinese : 0;
    case WritingSystem::Letters: {
        const double seldom = encoding.seldom ? costs::seldom_code_page : 0;
        if (!is_single_byte(detected))
            return costs::unnamed_code_page + seldom;
        return (alphabet_of(encoding.label) == alphabet_of(detected) ? 0 : costs::other_alphabet) + seldom;
    }
    default:
        return costs::unnamed_chinese_or_korean;
    }
}

bool is_unnamed(std::string_view detected)
{
    return detected.empty() || detected == "UTF-8" || detected == "ASCII";
}

// Whether the detector's name can be wrong for these bytes: a single-byte code
// page, a Chinese or Korean encoding, or no name or UTF-8 for bytes that are
// not UTF-8, whose reading replaces bytes.
bool can_be_wrong(std::string_view detected, std::string_view bytes)
{
    if (is_unnamed(detected))
        return !is_valid_utf8(bytes);
    return is_single_byte(detected) || is_chinese_or_korean(detected);
}

// An encoding whose reading is weighed: the detector's name, or a candidate.
struct Weighable
{
    std::string label;
    WritingSystem writing;
    const Candidate *candidate = nullptr;   // none for the detector's name
};

// The detector's name first, where it named one, then the candidates the
// bytes are made as. Past alphabet_told_by bytes above ASCII, only those of
// the detector's alphabet and the Japanese ones; past text_told_by bytes,
// none of another single-byte alphabet.
std::vector<Weighable> weighable(std::string_view detected, std::string_view bytes, std::string_view part)
{
    const bool named = !is_unnamed(detected);
    std::vector<Weighable> encodings;
    if (named)
        encodings.push_back({std::string(detected), writing_of(detected)});
    const bool sure_of_alphabet = named && bytes_above_ascii(part) > costs::alphabet_told_by;
    const bool sure_of_letters = named && is_single_byte(detected) && part.size() > costs::text_told_by;
    for (const Candidate &encoding : candidates) {
        const bool other_alphabet = encoding.writing != WritingSystem::Japanese && alphabet_of(encoding) != alphabet_of(detected);
        if (encoding.label != detected && could_be(encoding, bytes)
            && !(other_alphabet && (sure_of_alphabet || (sure_of_letters && encoding.writing == WritingSystem::Letters))))
            encodings.push_back({encoding.label, encoding.writing, &encoding});
    }
    return encodings;
}

// What the detector's word, the file's declaration and the encoding's prior make a reading cost beside its text.
class Evidence
{
public:
    Evidence(std::string_view detectors_name, std::string_view bytes)
        : detected(detectors_name), declared(declared_encoding(bytes)), word(detectors_word(detectors_name, bytes))
    {
    }

    double extra(const Weighable &encoding, const std::string &text) const
    {
        const double declaration = encoding.label == declared ? costs::declared_word : 0;
        if (!encoding.candidate)
            return -word - declaration;
        return prior(*encoding.candidate, detected, text) - declaration;
    }

private:
    std::string detected;
    std::string declared;
    double word;
};

// The encodings worth weighing whole: those whose reading of the start costs
// no more than the cheapest one's and costs::trailing_start, as a reading so
// far behind there hardly ever catches up over the rest.
std::vector<Weighable> likely_ones(std::vector<Weighable> encodings, std::string_view start, const Evidence &evidence)
{
    if (start.empty())
        return encodings;
    std::vector<double> start_costs;
    std::vector<std::pair<std::string, double>> texts;   // each start read so far, and its cost as text
    double cheapest = impossible;
    for (const Weighable &encoding : encodings) {
        const std::string text = decoded_start(encoding.label, start);
        const double extra = evidence.extra(encoding, text);
        // Code pages of one alphabet mostly read a start the same.
        const auto same = std::find_if(texts.begin(), texts.end(), [&text](const auto &t) { return t.first == text; });
        const double cost = same != texts.end() && encoding.writing == WritingSystem::Letters
                                ? same->second
                                : text_cost(text, encoding.writing, cheapest + costs::trailing_start - extra);
        // A cost counted only up to this reading's limit is no other reading's.
        if (same == texts.end() && encoding.writing == WritingSystem::Letters && cost != impossible)
            texts.emplace_back(text, cost);
        start_costs.push_back(cost + extra);
        cheapest = std::min(cheapest, start_costs.back());
    }
    std::vector<Weighable> likely;
    for (std::size_t i = 0; i < encodings.size(); ++i) {
        if (start_costs[i] <= cheapest + costs::trailing_start)
            likely.push_back(std::move(encodings[i]));
    }
    return likely;
}

bool all_latin(const std::vector<Weighable> &encodings)
{
    return std::all_of(encodings.begin(), encodings.end(), [](const Weighable &encoding) {
        return encoding.writing == WritingSystem::Letters && alphabet_of(encoding.label) == Alphabet::Latin;
    });
}

} // namespace

std::vector<Reading> weighed_readings(std::string_view detected, std::string_view bytes)
{
    if (!can_be_wrong(detected, bytes))
        return {};
    const std::string_view part = weighed_part(bytes);
    const Evidence evidence(detected, bytes);
    const std::vector<Weighable> likely = likely_ones(weighable(detected, bytes, part), start_of(part), evidence);
    // A reading that replaces bytes is no evidence against one that takes them
    // all, where that one is likelier than random bytes.
    const bool replacing = is_unnamed(detected);
    if (!replacing && likely.size() == 1 && likely.front().label == detected)
        return {{likely.front().label, 0}};   // the detector's, left alone, wins whatever it costs
    std::vector<Reading> readings;
    if (replacing)
        readings.push_back({detected.empty() ? "utf-8" : std::string(detected), impossible});
    std::vector<std::string> texts;
    double cheapest = impossible;
    // A reading that replaces bytes is held against what all the bytes cost as noise: none is left out then.
    const std::string latin_words = !replacing && all_latin(likely) ? words_above_ascii(part) : std::string();
    for (const Weighable &encoding : likely) {
        Decoded reading = decoded(encoding.label, bytes);
        // Where two code pages give the same text, the first weighed stands, the detector's before all.
        if (!reading.valid || std::find(texts.begin(), texts.end(), reading.text) != texts.end())
            continue;
        const double extra = evidence.extra(encoding, reading.text);
        const double most = replacing ? noise_cost(part.size(), reading.text) : impossible;
        // Each is counted only as far as it could still cost less than the cheapest so far.
        const double limit = std::min(cheapest - extra, most);
        const double cost = latin_words.empty() ? text_cost(reading.text, encoding.writing, limit)
                                                : text_cost(decoded_start(encoding.label, latin_words),
                                                            encoding.writing, limit);
        texts.push_back(std::move(reading.text));
        if (cost == impossible || cost >= most)
            continue;
        readings.push_back({encoding.label, cost + extra});
        cheapest = std::min(cheapest, cost + extra);
    }
    return readings;
}

std::string encoding_label(std::string_view detected, std::string_view bytes)
{
    const std::vector<Reading> readings = weighed_readings(detected, bytes);
    if (readings.empty())
        return detected.empty() ? "utf-8" : std::string(detected);
    // The first of the cheapest: the detector's own, then the candidates in their order.
    return std::min_element(readings.begin(), readings.end(),
                            [](const Reading &a, const Reading &b) { return a.cost < b.cost; })
        ->label;
}
