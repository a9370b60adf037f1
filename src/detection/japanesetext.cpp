#include "japanesetext.h"
#include "decoding/bytesink.h"
#include "decoding/encodings.h"
#include "decoding/fastpaths.h"
#include "decoding/japanese.h"
#include "decoding/jis.h"
#include "decoding/utf8.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Whether bytes read as Japanese text is told from what each character of a
// reading is. Latin text read through Shift_JIS is the case to beat: an
// accented letter followed by a letter is a valid pair there, and reads as
// kanji of JIS level 2 or of the extensions, where Japanese text mostly uses
// level 1 and kana. Cyrillic and Greek letters read through EUC-JP pairwise
// the same way. The characters are taken from the decoders themselves, so that
// a reading counts as valid exactly where the copy will hold no U+FFFD.

namespace {

enum class Kind : unsigned char {
    Invalid,       // no character, or none that Japanese text holds
    Kana,          // full-width hiragana and katakana
    CommonKanji,   // JIS level 1
    RareKanji,     // JIS level 2 and the extensions
    Mark,          // code page 932's additions: ①, Ⅰ, ⅰ, ㈱, №, ℡
    Other,         // full-width punctuation, letters, digits, box drawing
    UserDefined,   // private use
};

// Where in the JIS tables a character stands.
enum class Place { Level1, Jis, Extension };

struct Tally
{
    int kana = 0;
    int common = 0;   // kanji of level 1
    int rare = 0;     // other kanji
    int marks = 0;
    int halfwidth = 0;
    int user = 0;
};

Kind kind_of(char32_t c, Place place)
{
    if (c == 0 || c == 0xFFFD)
        return Kind::Invalid;
    if (c >= 0xE000 && c <= 0xF8FF)
        return Kind::UserDefined;
    if ((c >= 0x3041 && c <= 0x309E) || (c >= 0x30A1 && c <= 0x30FE && c != 0x30FB))
        return Kind::Kana;
    if (c == 0x3005)   // 々 repeats the kanji before it
        return Kind::CommonKanji;
    if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF))
        return place == Place::Level1 ? Kind::CommonKanji : Kind::RareKanji;
    return place == Place::Extension ? Kind::Mark : Kind::Other;
}

// Rows of JIS X 0208 as code page 932 and eucJP-ms fill them: 16-47 are level
// 1, 13 holds NEC's marks, 89-92 the IBM extensions as NEC placed them.
Place jis0208_place(int row)
{
    if (row >= 16 && row <= 47)
        return Place::Level1;
    return row == 13 || row >= 89 ? Place::Extension : Place::Jis;
}

// eucJP-ms puts the IBM extensions into rows 83 and 84 of JIS X 0212.
Place jis0212_place(int row)
{
    return row >= 83 ? Place::Extension : Place::Jis;
}

// The code point of text that holds exactly one character, else 0.
char32_t single_character(std::string_view text)
{
    const Utf8Character c = first_utf8_character(text);
    return c.length != 0 && c.length == text.size() ? c.value : 0;
}

// What the decoder makes of each probe, the probes each ending in a line feed.
std::vector<char32_t> read_probes(Decoder &decoder, const std::string &probes)
{
    StringSink sink;
    decoder.decode(probes, sink);
    std::vector<char32_t> characters;
    std::string_view rest = sink.text;
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1))
        characters.push_back(single_character(rest.substr(0, end)));
    return characters;
}

// The JIS tables of EUC-JP (and so of ISO-2022-JP), by cell, with or without the 0x8F of JIS X 0212.
std::vector<Kind> jis_kinds(bool jis0212)
{
    std::string probes;
    for (int row = 0; row < 94; ++row) {
        for (int col = 0; col < 94; ++col) {
            if (jis0212)
                probes += '\x8F';
            probes += {char(0xA1 + row), char(0xA1 + col), '\n'};
        }
    }
    const std::vector<char32_t> characters = read_probes(*make_euc_jp_decoder(), probes);
    std::vector<Kind> kinds(charset94_cells, Kind::Invalid);
    for (int i = 0; i < charset94_cells && i < int(characters.size()); ++i)
        kinds[std::size_t(i)] = kind_of(characters[std::size_t(i)],
                                        jis0212 ? jis0212_place(i / 94 + 1) : jis0208_place(i / 94 + 1));
    return kinds;
}

bool is_shift_jis_lead(int byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Shift_JIS pairs by lead << 8 | trail. Leads 0xFA-0xFC are code page 932's IBM extensions.
std::vector<Kind> shift_jis_kinds()
{
    std::string probes;
    std::vector<int> pairs;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC && is_shift_jis_lead(lead); ++trail) {
            probes += {char(lead), char(trail), '\n'};
            pairs.push_back(lead << 8 | trail);
        }
    }
    const std::vector<char32_t> characters = read_probes(*make_decoder("SHIFT_JIS"), probes);
    std::vector<Kind> kinds(0x10000, Kind::Invalid);
    for (std::size_t i = 0; i < pairs.size() && i < characters.size(); ++i) {
        const int lead = pairs[i] >> 8;
        const int trail = pairs[i] & 0xFF;
        const Place place = lead >= 0xFA ? Place::Extension : jis0208_place(shift_jis_row(lead, trail));
        kinds[std::size_t(pairs[i])] = kind_of(characters[i], place);
    }
    return kinds;
}

struct Tables
{
    std::vector<Kind> shift_jis = shift_jis_kinds();
    std::vector<Kind> jis0208 = jis_kinds(false);
    std::vector<Kind> jis0212 = jis_kinds(true);
};

const Tables &tables()
{
    static const Tables built;
    return built;
}

// Counts a character into the tally; false where it cannot be in Japanese text.
bool counted(Kind kind, Tally &tally)
{
    switch (kind) {
    case Kind::Invalid:
        return false;
    case Kind::Kana:
        ++tally.kana;
        break;
    case Kind::CommonKanji:
        ++tally.common;
        break;
    case Kind::RareKanji:
        ++tally.rare;
        break;
    case Kind::Mark:
        ++tally.marks;
        break;
    case Kind::UserDefined:
        ++tally.user;
        break;
    case Kind::Other:
        break;
    }
    return true;
}

// The cell of EUC-JP's or ISO-2022-JP's two bytes.
std::size_t jis_cell(unsigned char row_byte, unsigned char col_byte)
{
    return std::size_t(charset94_cell(row_byte & 0x7F, col_byte & 0x7F));
}

using Bytes = const unsigned char *;

std::optional<Tally> shift_jis_reading(Bytes p, Bytes end)
{
    const std::vector<Kind> &kinds = tables().shift_jis;
    Tally tally;
    while ((p = ascii_run_end(p, end)) < end) {
        if (in_range(*p, 0xA1, 0xDF)) {
            ++tally.halfwidth;
            ++p;
        } else if (end - p >= 2 && counted(kinds[std::size_t(p[0] << 8 | p[1])], tally)) {
            p += 2;
        } else {
            return std::nullopt;
        }
    }
    return tally;
}

std::optional<Tally> euc_jp_reading(Bytes p, Bytes end)
{
    const Tables &jis = tables();
    Tally tally;
    while ((p = ascii_run_end(p, end)) < end) {
        if (end - p >= 2 && in_range(p[0], 0xA1, 0xFE) && in_range(p[1], 0xA1, 0xFE)
            && counted(jis.jis0208[jis_cell(p[0], p[1])], tally)) {
            p += 2;
        } else if (end - p >= 2 && p[0] == 0x8E && in_range(p[1], 0xA1, 0xDF)) {
            ++tally.halfwidth;
            p += 2;
        } else if (end - p >= 3 && p[0] == 0x8F && in_range(p[1], 0xA1, 0xFE) && in_range(p[2], 0xA1, 0xFE)
                   && counted(jis.jis0212[jis_cell(p[1], p[2])], tally)) {
            p += 3;
        } else {
            return std::nullopt;
        }
    }
    return tally;
}

std::optional<Tally> iso_2022_jp_reading(Bytes p, Bytes end)
{
    const Tables &jis = tables();
    Tally tally;
    JisSet set = JisSet::Ascii;
    bool shifted = false;   // SO ... SI: half-width katakana
    while (p < end) {
        if (set == JisSet::Ascii && !shifted && (p = unshifted_ascii_run_end(p, end)) == end)
            break;
        const unsigned char byte = *p++;
        if (byte >= 0x80) {
            return std::nullopt;
        } else if (byte == 0x1B) {
            const std::size_t length = iso_2022_jp_escape(p, end, set);
            if (length == 0)
                return std::nullopt;
            // JIS Roman differs from ASCII in two signs only, which Japanese text counts alike.
            if (set == JisSet::Roman)
                set = JisSet::Ascii;
            p += length;
            shifted = false;
        } else if (byte == 0x0E || byte == 0x0F) {
            shifted = byte == 0x0E;
        } else if (byte <= 0x20 || byte == 0x7F) {
            continue;
        } else if (shifted || set == JisSet::Katakana) {
            if (byte > 0x5F)
                return std::nullopt;
            ++tally.halfwidth;
        } else if (set == JisSet::Ascii) {
            continue;
        } else if (p < end && in_range(*p, 0x21, 0x7E)
                   && counted((set == JisSet::Jis0208 ? jis.jis0208 : jis.jis0212)[jis_cell(byte, *p)], tally)) {
            ++p;
        } else {
            return std::nullopt;
        }
    }
    return tally;
}

// Kana there must be, and more kana and level 1 kanji than the rare kanji that
// Latin letters make.
bool holds_kana(const Tally &t)
{
    return t.kana > 0 && t.kana + t.common > t.rare + t.user;
}

// Without kana, as many kanji of level 1 and marks as there are characters
// that Latin or Cyrillic letters make: rare kanji, private use, half-width
// katakana. Two letters can make a kanji of level 1 as well, so this is only
// for bytes that no other encoding has been found to read.
bool holds_kanji(const Tally &t)
{
    const int japanese = t.common + t.marks;
    return japanese > 0 && japanese >= t.rare + t.user + t.halfwidth;
}

// How much of Japanese text a reading holds, to choose between two.
int weight(const Tally &t)
{
    return t.kana + t.common + t.marks - t.rare - t.halfwidth - t.user;
}

const char *best_japanese_encoding(std::string_view bytes, bool (*japanese)(const Tally &))
{
    struct Candidate
    {
        const char *name;
        std::optional<Tally> (*reading)(Bytes, Bytes);
    };
    // In this order where two weigh the same: Shift_JIS is what most such files are in.
    static const Candidate candidates[] = {
        {"SHIFT_JIS", shift_jis_reading},
        {"EUC-JP", euc_jp_reading},
        {"ISO-2022-JP", iso_2022_jp_reading},
    };
    // A reading with kana goes before one of kanji alone, and then the one that weighs more.
    const auto rank = [](const Tally &tally) { return std::make_pair(holds_kana(tally), weight(tally)); };
    const auto begin = reinterpret_cast<Bytes>(bytes.data());
    const char *best = nullptr;
    std::pair<bool, int> best_rank;
    for (const Candidate &candidate : candidates) {
        const std::optional<Tally> tally = candidate.reading(begin, begin + bytes.size());
        if (tally && (japanese(*tally) || holds_kana(*tally)) && (!best || rank(*tally) > best_rank)) {
            best = candidate.name;
            best_rank = rank(*tally);
        }
    }
    return best;
}

} // namespace

const char *japanese_encoding(std::string_view bytes)
{
    return best_japanese_encoding(bytes, holds_kanji);
}
