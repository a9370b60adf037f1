#include "textcost.h"
#include "codepoints.h"
#include "commonkanji.h"
#include "decoding/bytesink.h"
#include "decoding/encodings.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

// The costs are rough logarithms of how often each kind of character stands in
// text of its writing, in bits; what they must tell apart are readings of the
// same bytes, whose costs differ by tens of bits where one of them is wrong.

namespace {

constexpr double impossible = std::numeric_limits<double>::infinity();

// Characters beyond these are not weighed: a long file is told by its start
// as well as by all of it, and no faster.
constexpr std::size_t weighed_characters = 64 * 1024;

bool in(char32_t c, char32_t low, char32_t high)
{
    return c >= low && c <= high;
}

bool is_ascii_letter(char32_t c)
{
    return in(c | 0x20, 'a', 'z');
}

double ascii_cost(char32_t c)
{
    if (is_ascii_letter(c) || in(c, '0', '9'))
        return 5;
    if (c == ' ')
        return 3.5;
    if (c == '\n' || c == '\r' || c == '\t')
        return 4;
    return c < 0x20 || c == 0x7F ? 12 : 6;
}

bool is_ideograph(char32_t c)
{
    return in(c, 0x3400, 0x4DBF) || in(c, 0x4E00, 0x9FFF) || in(c, 0xF900, 0xFAFF) || in(c, 0x20000, 0x3FFFF);
}

bool is_kana(char32_t c)
{
    return in(c, 0x3041, 0x309F) || (in(c, 0x30A1, 0x30FF) && c != 0x30FB);
}

bool is_halfwidth_katakana(char32_t c)
{
    return in(c, 0xFF66, 0xFF9F);
}

bool is_cjk_punctuation(char32_t c)
{
    return in(c, 0x3000, 0x303F) || c == 0x30FB || in(c, 0xFF01, 0xFF0F) || in(c, 0xFF1A, 0xFF20)
        || in(c, 0xFF3B, 0xFF40) || in(c, 0xFF5B, 0xFF65);
}

bool is_fullwidth_alphanumeric(char32_t c)
{
    return in(c, 0xFF10, 0xFF19) || in(c, 0xFF21, 0xFF3A) || in(c, 0xFF41, 0xFF5A);
}

// Code page 932's marks: ①, Ⅰ, ⅰ, ㈱, ㍻, №, ℡.
bool is_japanese_mark(char32_t c)
{
    return in(c, 0x2460, 0x24FF) || in(c, 0x2160, 0x217F) || in(c, 0x3200, 0x33FF) || c == 0x2116 || c == 0x2121;
}

bool is_private_use(char32_t c)
{
    return in(c, 0xE000, 0xF8FF);
}

// Half-width katakana are runs of syllables: a voicing mark follows a kana
// that takes it, a small kana or a long-vowel mark follows another.
bool takes_voicing(char32_t c)
{
    return c == 0xFF73 || in(c, 0xFF76, 0xFF84) || in(c, 0xFF8A, 0xFF8E);
}

bool follows_a_kana(char32_t c)
{
    return in(c, 0xFF67, 0xFF70) || c == 0xFF9E || c == 0xFF9F;
}

bool is_halfwidth_vowel(char32_t c)
{
    return in(c, 0xFF67, 0xFF6B) || in(c, 0xFF70, 0xFF75);
}

double halfwidth_katakana_cost(const std::u32string &text, std::size_t i)
{
    const char32_t c = text[i];
    const char32_t before = i > 0 ? text[i - 1] : U' ';
    double cost = 8;
    if (follows_a_kana(c) && !is_halfwidth_katakana(before))
        cost += 10;
    else if (c == 0xFF9E && !takes_voicing(before))
        cost += 10;
    else if (c == 0xFF9F && !in(before, 0xFF8A, 0xFF8E))
        cost += 10;
    const char32_t after = i + 1 < text.size() ? text[i + 1] : U' ';
    if (!is_halfwidth_katakana(before) && !is_halfwidth_katakana(after))
        cost += 6;   // a lone one
    if (is_ascii_letter(before) || is_ascii_letter(after))
        cost += 6;   // glued to a Latin word
    return cost;
}

double japanese_character_cost(char32_t c)
{
    if (is_kana(c))
        return c >= 0x30A0 ? 8 : 7;
    if (c == 0x3005)   // 々 repeats the kanji before it
        return 10;
    if (is_ideograph(c))
        return is_common_kanji(c) ? 11 : in(c, 0xF900, 0xFAFF) ? 14 : 16;
    if (is_cjk_punctuation(c))
        return 7;
    if (is_fullwidth_alphanumeric(c))
        return 9;
    if (is_japanese_mark(c))
        return 12;
    return is_private_use(c) ? 20 : 13;
}

double japanese_cost(const std::u32string &text)
{
    double cost = 0;
    int halfwidth = 0;
    bool vowel = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c < 0x80) {
            cost += ascii_cost(c);
        } else if (is_halfwidth_katakana(c)) {
            cost += halfwidth_katakana_cost(text, i);
            ++halfwidth;
            vowel = vowel || is_halfwidth_vowel(c);
        } else {
            cost += japanese_character_cost(c);
            // Japanese text seldom glues a kanji or a mark to a Latin word; a
            // Latin letter and an accented one read as one double-byte character do.
            const bool glued = (i > 0 && is_ascii_letter(text[i - 1]))
                || (i + 1 < text.size() && is_ascii_letter(text[i + 1]));
            if (glued && !is_kana(c))
                cost += 4;
        }
    }
    // Names and words of half-width katakana hold vowels; Cyrillic and Greek
    // capitals read so hold none.
    if (halfwidth >= 8 && !vowel)
        cost += 3 * halfwidth;
    return cost;
}

// The characters that GB2312, Big5 and KS X 1001 put first, as most used,
// read from the decoders themselves.
std::vector<bool> first_characters(const char *encoding, int first_lead, int last_lead, int first_trail,
                                   int last_trail, int last_lead_trail)
{
    std::string probes;
    for (int lead = first_lead; lead <= last_lead; ++lead) {
        for (int trail = first_trail; trail <= (lead == last_lead ? last_lead_trail : last_trail); ++trail)
            probes += {char(lead), char(trail), ' '};
    }
    StringSink sink;
    make_decoder(encoding)->decode(probes, sink);
    std::vector<bool> first(0x10000);
    for (const char32_t c : code_points(sink.text)) {
        if (c != U' ' && c < 0x10000 && c != 0xFFFD)
            first[c] = true;
    }
    return first;
}

bool is_first_hanzi(char32_t c, Writing writing)
{
    // GB2312's level 1, and Big5's characters "of frequent use", each in order of reading.
    static const std::vector<bool> gb2312 = first_characters("GB18030", 0xB0, 0xD7, 0xA1, 0xFE, 0xF9);
    static const std::vector<bool> big5 = first_characters("BIG5", 0xA4, 0xC6, 0x40, 0xFE, 0x7E);
    return c < 0x10000 && (writing == Writing::SimplifiedChinese ? gb2312 : big5)[c];
}

bool is_first_hangul(char32_t c)
{
    // The 2,350 syllables of KS X 1001, all that Korean text mostly needs.
    static const std::vector<bool> ks_x_1001 = first_characters("UHC", 0xB0, 0xC8, 0xA1, 0xFE, 0xFE);
    return c < 0x10000 && ks_x_1001[c];
}

double chinese_or_korean_character_cost(char32_t c, Writing writing)
{
    if (writing == Writing::Korean) {
        if (in(c, 0xAC00, 0xD7A3))
            return is_first_hangul(c) ? 9 : 16;
        if (is_ideograph(c))
            return 14;
    } else if (is_ideograph(c)) {
        return is_first_hanzi(c, writing) ? 10.5 : 16;
    }
    if (is_cjk_punctuation(c))
        return 7;
    if (is_fullwidth_alphanumeric(c))
        return 9;
    if (is_kana(c) || is_halfwidth_katakana(c))
        return 14;
    return is_private_use(c) ? 20 : 13;
}

double chinese_or_korean_cost(const std::u32string &text, Writing writing)
{
    double cost = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c < 0x80) {
            cost += ascii_cost(c);
            continue;
        }
        cost += chinese_or_korean_character_cost(c, writing);
        const bool glued = (i > 0 && is_ascii_letter(text[i - 1]))
            || (i + 1 < text.size() && is_ascii_letter(text[i + 1]));
        cost += glued ? 3 : 0;
    }
    return cost;
}

// Letters by how often each language writes them, in bits, lower case.
struct Language
{
    const char *code;
    UScriptCode script;
    std::unordered_map<char32_t, double> bits;
};

struct LetterShare
{
    char32_t letter;
    int per_100000;
};

struct LanguageShares
{
    const char *code;
    std::vector<LetterShare> letters;
};

std::vector<Language> languages()
{
    static const LanguageShares tables[] = {
#include "letterfrequency.inc"
    };
    std::vector<Language> built;
    for (const LanguageShares &table : tables) {
        Language language{table.code, USCRIPT_LATIN, {}};
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(UChar32(table.letters.front().letter), &status);
        language.script = U_SUCCESS(status) ? script : USCRIPT_LATIN;
        for (const LetterShare &share : table.letters)
            language.bits[share.letter] = -std::log2(share.per_100000 / 100000.0);
        built.push_back(std::move(language));
    }
    return built;
}

bool is_letter(char32_t c)
{
    return u_isalpha(UChar32(c)) || (U_GET_GC_MASK(UChar32(c)) & U_GC_M_MASK) != 0;
}

// Signs that text in these code pages holds: quotes, dashes, the no-break space, °, €, ©.
bool is_common_sign(char32_t c)
{
    static const std::u32string signs = U"\u00A0\u00AB\u00BB\u00B7\u00B0\u00A9\u00AE\u00A3\u00A7\u00BF\u00A1"
                                        U"\u2013\u2014\u2018\u2019\u201A\u201C\u201D\u201E\u2022\u2026\u20AC";
    return signs.find(c) != std::u32string::npos;
}

UScriptCode script_of(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(UChar32(c), &status);
    return U_SUCCESS(status) ? script : USCRIPT_COMMON;
}

double letter_cost(const std::u32string &text, std::size_t i, const Language &language)
{
    const char32_t c = text[i];
    const char32_t before = i > 0 ? text[i - 1] : U' ';
    const char32_t after = i + 1 < text.size() ? text[i + 1] : U' ';
    const UScriptCode script = script_of(c);
    double cost;
    if (script == USCRIPT_LATIN || script == USCRIPT_CYRILLIC || script == USCRIPT_GREEK) {
        const auto found = language.bits.find(char32_t(u_tolower(UChar32(c))));
        cost = found != language.bits.end() ? found->second : 17;
    } else {
        cost = 6;   // Thai, Hebrew, Arabic: an alphabet of some forty letters
    }
    if (script == USCRIPT_LATIN) {
        // An accented letter stands among ASCII letters, seldom beside another character above ASCII.
        if (before >= 0x80 || after >= 0x80)
            cost += 2;
    } else if (is_ascii_letter(before) || is_ascii_letter(after)) {
        cost += 6;   // a letter of another alphabet glued to a Latin word
    }
    if (u_isupper(UChar32(c)))
        cost += u_islower(UChar32(before)) ? 6 : u_isupper(UChar32(before)) ? 1 : 2;
    return cost;
}

double letters_cost(const std::u32string &text, const Language &language)
{
    double cost = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c < 0x80)
            cost += ascii_cost(c);
        else if (c < 0xA0 || c == 0xFFFD)
            return impossible;
        else if (is_letter(c))
            cost += letter_cost(text, i, language);
        else
            cost += is_common_sign(c) ? 9 : 14;
    }
    return cost;
}

double best_letters_cost(const std::u32string &text)
{
    static const std::vector<Language> all = languages();
    double best = impossible;
    for (const Language &language : all)
        best = std::min(best, letters_cost(text, language));
    return best;
}

} // namespace

double text_cost(std::string_view utf8, Writing writing)
{
    if (utf8.find("\xEF\xBF\xBD") != std::string_view::npos)
        return impossible;
    std::u32string text = code_points(utf8.substr(0, 4 * weighed_characters));
    text.resize(std::min(text.size(), weighed_characters));
    switch (writing) {
    case Writing::Japanese:
        return japanese_cost(text);
    case Writing::Letters:
        return best_letters_cost(text);
    default:
        return chinese_or_korean_cost(text, writing);
    }
}

double noise_cost(std::string_view bytes)
{
    double cost = 0;
    for (const char byte : bytes.substr(0, weighed_characters))
        cost += static_cast<unsigned char>(byte) >= 0x80 ? 8 : ascii_cost(static_cast<unsigned char>(byte));
    return cost;
}
