/*
 * Lists the encodings a file may be in besides the detector's label, each with a quick test of
 * whether its bytes could be that encoding. The multi-byte tests skip runs of ASCII and walk the
 * bytes above them one character at a time, failing at the first byte that fits no character
 * shape. Single-byte code pages have no test, so could_be accepts any bytes for them. alphabet_of
 * maps a candidate, or a bare label, to the alphabet its text is weighed in.
 */
#include "candidates.h"
#include "decoding/cells94.h"
#include "decoding/fastpaths.h"
#include "decoding/jis.h"

#include <algorithm>

namespace {

using Bytes = const unsigned char *;

// Whether every character above ASCII has a shape the encoding gives one.
bool all_shaped(Bytes p, Bytes end, JisCharacter (*character)(Bytes, Bytes))
{
    std::size_t size;
    // The loop stops at end, or where the character function gives a size of zero; only the first
    // case leaves p equal to end.
    while ((p = ascii_run_end(p, end)) < end && (size = character(p, end).size) != 0)
        p += size;
    return p == end;
}

// Each takes the bytes from the first above ASCII.
bool could_be_shift_jis(Bytes p, Bytes end)
{
    return all_shaped(p, end, shift_jis_character);
}

bool could_be_euc_jp(Bytes p, Bytes end)
{
    return all_shaped(p, end, euc_jp_character);
}

// ISO-2022-JP is all ASCII bytes, and switches to kanji with an escape.
bool could_be_iso_2022_jp(Bytes p, Bytes end)
{
    // A single byte from 0x80 up fails the first test, and pure ASCII without an ESC byte fails
    // the second.
    return ascii_run_end(p, end) == end && std::find(p, end, 0x1B) != end;
}

// GB18030, BIG5 and UHC: a lead byte 0x81-0xFE and a trail byte that the
// encoding takes, or for GB18030 four bytes with digits second and fourth.
bool could_be_double_byte(Bytes p, Bytes end, bool (*trail)(unsigned char), bool four_bytes)
{
    while ((p = ascii_run_end(p, end)) < end) {
        // The two-byte shape is tried first. For GB18030 the bytes 81 30 81 30 fail it, since 0x30
        // is no trail byte, and then pass as four bytes. A lead byte in the last position fails
        // both shapes, as fewer than two bytes remain.
        if (end - p >= 2 && in_range(p[0], 0x81, 0xFE) && trail(p[1]))
            p += 2;
        else if (four_bytes && end - p >= 4 && in_range(p[0], 0x81, 0xFE) && in_range(p[1], '0', '9')
                 && in_range(p[2], 0x81, 0xFE) && in_range(p[3], '0', '9'))
            p += 4;
        else
            return false;
    }
    return true;
}

bool could_be_gb18030(Bytes p, Bytes end)
{
    // Trail bytes run from 0x40 to 0xFE without 0x7F, so a digit in second place never ends a
    // two-byte character here.
    return could_be_double_byte(p, end, [](unsigned char b) { return in_range(b, 0x40, 0xFE) && b != 0x7F; }, true);
}

bool could_be_big5(Bytes p, Bytes end)
{
    const auto trail = [](unsigned char b) { return in_range(b, 0x40, 0x7E) || in_range(b, 0xA1, 0xFE); };
    return could_be_double_byte(p, end, trail, false);
}

bool could_be_uhc(Bytes p, Bytes end)
{
    const auto trail = [](unsigned char b) {
        return in_range(b, 0x41, 0x5A) || in_range(b, 0x61, 0x7A) || in_range(b, 0x81, 0xFE);
    };
    return could_be_double_byte(p, end, trail, false);
}

} // namespace

// A null test marks a single-byte code page. The fourth field is true only for IBM866 and
// MAC-CYRILLIC, and every other entry keeps the default of false.
const std::array<Candidate, 19> candidates = {{
    {"SHIFT_JIS", WritingSystem::Japanese, could_be_shift_jis},
    {"EUC-JP", WritingSystem::Japanese, could_be_euc_jp},
    {"ISO-2022-JP", WritingSystem::Japanese, could_be_iso_2022_jp},
    {"GB18030", WritingSystem::SimplifiedChinese, could_be_gb18030},
    {"BIG5", WritingSystem::TraditionalChinese, could_be_big5},
    {"UHC", WritingSystem::Korean, could_be_uhc},
    {"WINDOWS-1252", WritingSystem::Letters, nullptr},
    {"ISO-8859-1", WritingSystem::Letters, nullptr},
    {"ISO-8859-15", WritingSystem::Letters, nullptr},
    {"WINDOWS-1250", WritingSystem::Letters, nullptr},
    {"ISO-8859-2", WritingSystem::Letters, nullptr},
    {"WINDOWS-1254", WritingSystem::Letters, nullptr},
    {"WINDOWS-1251", WritingSystem::Letters, nullptr},
    {"KOI8-R", WritingSystem::Letters, nullptr},
    {"IBM866", WritingSystem::Letters, nullptr, true},
    {"MAC-CYRILLIC", WritingSystem::Letters, nullptr, true},
    {"WINDOWS-1253", WritingSystem::Letters, nullptr},
    {"ISO-8859-7", WritingSystem::Letters, nullptr},
    {"TIS-620", WritingSystem::Letters, nullptr},
}};

bool could_be(const Candidate &encoding, std::string_view bytes)
{
    const auto begin = reinterpret_cast<Bytes>(bytes.data());
    // With no test, any bytes pass. The view's chars are read as unsigned, so the tests' byte
    // ranges compare correctly above 0x7F.
    return !encoding.could_be || encoding.could_be(begin, begin + bytes.size());
}

Alphabet alphabet_of(const Candidate &encoding)
{
    // Only Letters entries are looked up by label; the Japanese, Chinese and Korean entries all
    // give Ideographs.
    return encoding.writing == WritingSystem::Letters ? alphabet_of(encoding.label) : Alphabet::Ideographs;
}

Alphabet alphabet_of(std::string_view label)
{
    struct Named
    {
        std::string_view label;
        Alphabet alphabet;
    };
    // clang-format off
    static const Named names[] = {
        {"WINDOWS-1251", Alphabet::Cyrillic}, {"KOI8-R", Alphabet::Cyrillic},     {"KOI8-U", Alphabet::Cyrillic},
        {"IBM855", Alphabet::Cyrillic},       {"IBM866", Alphabet::Cyrillic},     {"MAC-CYRILLIC", Alphabet::Cyrillic},
        {"ISO-8859-5", Alphabet::Cyrillic},   {"WINDOWS-1253", Alphabet::Greek},  {"ISO-8859-7", Alphabet::Greek},
        {"TIS-620", Alphabet::Thai},          {"ISO-8859-11", Alphabet::Thai},    {"WINDOWS-874", Alphabet::Thai},
        {"WINDOWS-1255", Alphabet::Other},    {"ISO-8859-8", Alphabet::Other},    {"WINDOWS-1256", Alphabet::Other},
        {"ISO-8859-6", Alphabet::Other},      {"GB18030", Alphabet::Ideographs},  {"BIG5", Alphabet::Ideographs},
        {"UHC", Alphabet::Ideographs},        {"EUC-KR", Alphabet::Ideographs},
    };
    // clang-format on
    for (const Named &named : names) {
        // Labels match exactly, case included: "windows-1251" finds no entry and falls through to
        // Latin, as does any label absent from the table, such as WINDOWS-1252.
        if (named.label == label)
            return named.alphabet;
    }
    // The rest of the code pages the detector names write the Latin alphabet.
    return Alphabet::Latin;
}
