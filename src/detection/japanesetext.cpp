#include "japanesetext.h"
#include "japanesekinds.h"
#include "decoding/fastpaths.h"
#include "decoding/jis.h"

#include <optional>
#include <utility>
#include <vector>

// Whether bytes read as Japanese text is told from what each character of a
// reading is. Latin text read through Shift_JIS is the case to beat: an
// accented letter followed by a letter is a valid pair there, and reads as
// kanji of JIS level 2 or of the extensions, where Japanese text mostly uses
// level 1 and kana. Cyrillic and Greek letters read through EUC-JP pairwise
// the same way.

namespace {

struct Tally
{
    int kana = 0;
    int common = 0;   // kanji of level 1
    int rare = 0;     // other kanji
    int marks = 0;
    int halfwidth = 0;
    int user = 0;
};

// Counts a character into the tally; false where it cannot be in Japanese text.
bool counted(JapaneseKind kind, Tally &tally)
{
    switch (kind) {
    case JapaneseKind::Invalid:
        return false;
    case JapaneseKind::Kana:
        ++tally.kana;
        break;
    case JapaneseKind::CommonKanji:
        ++tally.common;
        break;
    case JapaneseKind::RareKanji:
        ++tally.rare;
        break;
    case JapaneseKind::Mark:
        ++tally.marks;
        break;
    case JapaneseKind::UserDefined:
        ++tally.user;
        break;
    case JapaneseKind::Other:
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
    const std::vector<JapaneseKind> &kinds = japanese_kinds().shift_jis;
    Tally tally;
    while ((p = ascii_run_end(p, end)) < end) {
        const JisCharacter c = shift_jis_character(p, end);
        if (c.shape == JisShape::HalfwidthKatakana)
            ++tally.halfwidth;
        else if (c.shape == JisShape::None || !counted(kinds[std::size_t(p[0] << 8 | p[1])], tally))
            return std::nullopt;
        p += c.size;
    }
    return tally;
}

// Counts the EUC-JP character at p into the tally; false where it cannot be in Japanese text.
bool counted_euc_jp(JisCharacter c, Bytes p, const JapaneseKinds &jis, Tally &tally)
{
    switch (c.shape) {
    case JisShape::Jis0208:
        return counted(jis.jis0208[jis_cell(p[0], p[1])], tally);
    case JisShape::Jis0212:
        return counted(jis.jis0212[jis_cell(p[1], p[2])], tally);
    case JisShape::HalfwidthKatakana:
        ++tally.halfwidth;
        return true;
    case JisShape::None:
        break;
    }
    return false;
}

std::optional<Tally> euc_jp_reading(Bytes p, Bytes end)
{
    const JapaneseKinds &jis = japanese_kinds();
    Tally tally;
    while ((p = ascii_run_end(p, end)) < end) {
        const JisCharacter c = euc_jp_character(p, end);
        if (!counted_euc_jp(c, p, jis, tally))
            return std::nullopt;
        p += c.size;
    }
    return tally;
}

std::optional<Tally> iso_2022_jp_reading(Bytes p, Bytes end)
{
    const JapaneseKinds &jis = japanese_kinds();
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
