#include "japanesekinds.h"
#include "charclasses.h"
#include "decoding/bytesink.h"
#include "decoding/encodings.h"
#include "decoding/japanese.h"
#include "decoding/jis.h"
#include "decoding/utf8.h"

#include <string>
#include <string_view>

namespace {

// Where in the JIS tables a character stands.
enum class Place {
    Level1,
    Jis,
    Extension
};

JapaneseKind kind_of(char32_t c, Place place)
{
    if (c == 0 || c == 0xFFFD)
        return JapaneseKind::Invalid;
    if (is_private_use(c))
        return JapaneseKind::UserDefined;
    if (is_kana(c))
        return JapaneseKind::Kana;
    if (c == 0x3005)   // 々 repeats the kanji before it
        return JapaneseKind::CommonKanji;
    if (is_ideograph(c))
        return place == Place::Level1 ? JapaneseKind::CommonKanji : JapaneseKind::RareKanji;
    return place == Place::Extension ? JapaneseKind::Mark : JapaneseKind::Other;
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
std::vector<JapaneseKind> jis_kinds(bool jis0212)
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
    std::vector<JapaneseKind> kinds(charset94_cells, JapaneseKind::Invalid);
    for (int i = 0; i < charset94_cells && i < int(characters.size()); ++i)
        kinds[std::size_t(i)] = kind_of(characters[std::size_t(i)],
                                        jis0212 ? jis0212_place(i / 94 + 1) : jis0208_place(i / 94 + 1));
    return kinds;
}

// Shift_JIS pairs by lead << 8 | trail. Leads 0xFA-0xFC are code page 932's IBM extensions.
std::vector<JapaneseKind> shift_jis_kinds()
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
    std::vector<JapaneseKind> kinds(0x10000, JapaneseKind::Invalid);
    for (std::size_t i = 0; i < pairs.size() && i < characters.size(); ++i) {
        const int lead = pairs[i] >> 8;
        const int trail = pairs[i] & 0xFF;
        const Place place = lead >= 0xFA ? Place::Extension : jis0208_place(shift_jis_row(lead, trail));
        kinds[std::size_t(pairs[i])] = kind_of(characters[i], place);
    }
    return kinds;
}

} // namespace

const JapaneseKinds &japanese_kinds()
{
    static const JapaneseKinds built{shift_jis_kinds(), jis_kinds(false), jis_kinds(true)};
    return built;
}
