#include "textcost.h"
#include "codepoints.h"
#include "commonkanji.h"
#include "decoding/bytesink.h"
#include "decoding/encodings.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

// The costs are rough logarithms of how often each kind of character stands in
// text of its writing, in bits; what they must tell apart are readings of the
// same bytes, whose costs differ by tens of bits where one of them is wrong.

namespace {

constexpr double impossible = std::numeric_limits<double>::infinity();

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

// The marks that Chinese and Japanese text is full of: the ideographic space,
// commas, stops, brackets, the middle dot, the wave dash, the postal mark.
bool is_common_cjk_punctuation(char32_t c)
{
    static const std::u32string common = U"\u3000\u3001\u3002\u300C\u300D\u300E\u300F\u3010\u3011\u3012\u301C"
                                         U"\u30FB\uFF01\uFF08\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF5E";
    return common.find(c) != std::u32string::npos;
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

const LanguageShares language_shares[] = {
#include "letterfrequency.inc"
};

constexpr std::size_t language_count = std::size(language_shares);

// A letter none of whose text the language writes.
constexpr double foreign_letter = 17;

using ByLanguage = std::array<float, language_count>;

// What each letter costs in each language, in bits, by its lower case; an
// ASCII letter in a language of another alphabet as in the Latin ones on the
// average, for the names and words its text leaves untranslated.
using LetterCosts = std::unordered_map<char32_t, ByLanguage>;

bool is_latin_language(std::size_t language)
{
    return language_shares[language].letters.front().letter < 0x80;
}

LetterCosts letter_costs()
{
    LetterCosts costs;
    for (std::size_t language = 0; language < language_count; ++language) {
        for (const LetterShare &share : language_shares[language].letters) {
            auto inserted = costs.try_emplace(share.letter);
            if (inserted.second)
                inserted.first->second.fill(foreign_letter);
            inserted.first->second[language] = float(-std::log2(share.per_100000 / 100000.0));
        }
    }
    for (char32_t letter = 'a'; letter <= 'z'; ++letter) {
        ByLanguage &row = costs.try_emplace(letter).first->second;
        float latin = 0;
        int latin_languages = 0;
        for (std::size_t language = 0; language < language_count; ++language) {
            if (is_latin_language(language)) {
                latin += row[language];
                ++latin_languages;
            }
        }
        for (std::size_t language = 0; language < language_count; ++language) {
            if (!is_latin_language(language))
                row[language] = latin / float(latin_languages);
        }
    }
    return costs;
}

// The costs of a lower-case letter, or nullptr where no language writes it.
const ByLanguage *letter_cost(char32_t lower)
{
    static const LetterCosts costs = letter_costs();
    const auto found = costs.find(lower);
    return found != costs.end() ? &found->second : nullptr;
}

// A word of ASCII letters costs the same in every reading that holds it, and
// about what a letter of the Latin languages costs; only a word with a letter
// above ASCII is weighed language by language.
constexpr double ascii_letter = 4.2;

double latin_letters_cost(const std::u32string &text)
{
    return ascii_letter * double(std::count_if(text.begin(), text.end(), is_ascii_letter));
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

// What a kanji or a mark costs more with an ASCII letter on neither, one or both sides.
constexpr double glued_cost[] = {0, 5, 12};

// How many of the characters either side of text[i] are ASCII letters.
int ascii_letters_beside(const std::u32string &text, std::size_t i)
{
    return int(i > 0 && is_ascii_letter(text[i - 1])) + int(i + 1 < text.size() && is_ascii_letter(text[i + 1]));
}

double halfwidth_katakana_cost(const std::u32string &text, std::size_t i)
{
    const char32_t c = text[i];
    const char32_t before = i > 0 ? text[i - 1] : U' ';
    double cost = 6.5;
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
        return is_common_cjk_punctuation(c) ? 7 : 11;
    if (is_fullwidth_alphanumeric(c))
        return 9;
    if (is_japanese_mark(c))
        return 12;
    return is_private_use(c) ? 20 : 13;
}

double japanese_cost(const std::u32string &text, double limit)
{
    double cost = 0;
    int halfwidth = 0;
    bool vowel = false;
    for (std::size_t i = 0; i < text.size() && cost <= limit; ++i) {
        const char32_t c = text[i];
        if (is_ascii_letter(c)) {
            continue;
        } else if (c < 0x80) {
            cost += ascii_cost(c);
        } else if (is_halfwidth_katakana(c)) {
            cost += halfwidth_katakana_cost(text, i);
            ++halfwidth;
            vowel = vowel || is_halfwidth_vowel(c);
        } else {
            cost += japanese_character_cost(c);
            // Japanese text seldom glues a kanji or a mark to a Latin word, and
            // hardly ever into one; a Latin letter and an accented one read as
            // one double-byte character do.
            if (!is_kana(c))
                cost += glued_cost[ascii_letters_beside(text, i)];
        }
    }
    // Names and words of half-width katakana hold vowels; Cyrillic and Greek
    // capitals read so hold none.
    if (halfwidth >= 8 && !vowel)
        cost += 3 * halfwidth;
    return cost + latin_letters_cost(text);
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
        return is_first_hanzi(c, writing) ? 11.5 : 16;
    }
    if (is_cjk_punctuation(c))
        return is_common_cjk_punctuation(c) ? 7 : 11;
    if (is_fullwidth_alphanumeric(c))
        return 9;
    if (is_kana(c) || is_halfwidth_katakana(c))
        return 14;
    return is_private_use(c) ? 20 : 13;
}

double chinese_or_korean_cost(const std::u32string &text, Writing writing, double limit)
{
    double cost = 0;
    for (std::size_t i = 0; i < text.size() && cost <= limit; ++i) {
        const char32_t c = text[i];
        if (c < 0x80) {
            cost += is_ascii_letter(c) ? 0 : ascii_cost(c);
            continue;
        }
        cost += chinese_or_korean_character_cost(c, writing);
        cost += glued_cost[ascii_letters_beside(text, i)];
    }
    return cost + latin_letters_cost(text);
}

// What the letters of the single-byte code pages are, kept for the first
// blocks of Unicode (Latin, Greek, Cyrillic, Hebrew, Arabic, Thai), as ICU
// would be asked for each letter of every reading otherwise.
struct Character
{
    bool letter = false;
    bool upper = false;
    bool lower = false;
    UScriptCode script = USCRIPT_COMMON;
    char32_t lower_case = 0;
    const ByLanguage *costs = nullptr;
};

Character character_of(char32_t c)
{
    Character character;
    const UChar32 u = UChar32(c);
    character.letter = u_isalpha(u) || (U_GET_GC_MASK(u) & U_GC_M_MASK) != 0;
    character.upper = u_isupper(u);
    character.lower = u_islower(u);
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(u, &status);
    character.script = U_SUCCESS(status) ? script : USCRIPT_COMMON;
    character.lower_case = char32_t(u_tolower(u));
    character.costs = letter_cost(character.lower_case);
    return character;
}

constexpr char32_t kept_characters = 0x1000;

Character character(char32_t c)
{
    static const std::vector<Character> kept = [] {
        std::vector<Character> built;
        for (char32_t k = 0; k < kept_characters; ++k)
            built.push_back(character_of(k));
        return built;
    }();
    return c < kept_characters ? kept[c] : character_of(c);
}

bool is_letter(char32_t c)
{
    return character(c).letter;
}

// Signs that text in these code pages holds: quotes, dashes, the no-break space, °, ×, €, ©.
bool is_common_sign(char32_t c)
{
    static const std::u32string signs = U"\u00A0\u00AB\u00BB\u00B7\u00B0\u00D7\u00A9\u00AE\u00A3\u00A7\u00BF\u00A1"
                                        U"\u2013\u2014\u2018\u2019\u201A\u201C\u201D\u201E\u2022\u2026\u20AC";
    return signs.find(c) != std::u32string::npos;
}

bool is_thai_mark(char32_t c)
{
    return c == 0x0E31 || in(c, 0x0E34, 0x0E3A) || in(c, 0x0E47, 0x0E4E);
}

bool in_word_with_ascii_letters(const std::u32string &text, std::size_t i)
{
    for (std::size_t k = i; k-- > 0 && is_letter(text[k]);) {
        if (is_ascii_letter(text[k]))
            return true;
    }
    for (std::size_t k = i + 1; k < text.size() && is_letter(text[k]); ++k) {
        if (is_ascii_letter(text[k]))
            return true;
    }
    return false;
}

// What a letter costs by where it stands, whatever the language.
double letter_place_cost(const std::u32string &text, std::size_t i, const Character &letter)
{
    const char32_t c = text[i];
    const UScriptCode script = letter.script;
    const char32_t before = i > 0 ? text[i - 1] : U' ';
    const char32_t after = i + 1 < text.size() ? text[i + 1] : U' ';
    double cost = 0;
    if (script == USCRIPT_THAI) {
        // A Thai vowel or tone mark above or below follows a consonant; a vowel written before one precedes it.
        if (is_thai_mark(c) && !in(before, 0x0E01, 0x0E2E) && !is_thai_mark(before))
            cost += 10;
        if (in(c, 0x0E40, 0x0E44) && !in(after, 0x0E01, 0x0E2E))
            cost += 10;
        // Thai sets numbers apart from its words.
        cost += 2 * (int(in(before, '0', '9')) + int(in(after, '0', '9')));
    } else if (script == USCRIPT_LATIN) {
        // An accented letter stands in a word of ASCII letters.
        if (!in_word_with_ascii_letters(text, i))
            cost += 3;
    } else if (is_ascii_letter(before) || is_ascii_letter(after)) {
        cost += 6;   // a letter of another alphabet glued to a Latin word
    }
    if (letter.upper)
        cost += character(before).lower ? 6 : character(before).upper ? 1 : 2;
    return cost;
}

// Thai words hold vowels: letters or marks written before, above, below or after the consonants.
bool is_thai_vowel(char32_t c)
{
    return in(c, 0x0E24, 0x0E24) || in(c, 0x0E26, 0x0E26) || in(c, 0x0E30, 0x0E39) || in(c, 0x0E40, 0x0E44)
        || c == 0x0E2D || c == 0x0E27 || c == 0x0E22;
}

double thai_words_cost(const std::u32string &text)
{
    double cost = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (!in(text[i], 0x0E01, 0x0E5B)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        bool vowel = false;
        for (; end < text.size() && in(text[end], 0x0E01, 0x0E5B); ++end)
            vowel = vowel || is_thai_vowel(text[end]);
        cost += vowel ? 0 : 6;
        i = end;
    }
    return cost;
}

// The letters of a word with one above ASCII, as the language that fits the
// word best writes them: text mixes the words of several, such as English
// names of options in French messages.
double mixed_word_cost(const std::u32string &text, std::size_t begin, std::size_t end)
{
    double shared = 0;
    ByLanguage word{};
    for (std::size_t i = begin; i < end; ++i) {
        const Character letter = character(text[i]);
        if (text[i] >= 0x80)
            shared += letter_place_cost(text, i, letter);
        if (!letter.costs) {
            shared += foreign_letter;
            continue;
        }
        for (std::size_t language = 0; language < language_count; ++language)
            word[language] += (*letter.costs)[language];
    }
    return shared + *std::min_element(word.begin(), word.end());
}

// The text as the language of the code page that fits it best writes it.
double letters_cost(const std::u32string &text, double limit)
{
    double cost = thai_words_cost(text);
    for (std::size_t i = 0; i < text.size() && cost <= limit;) {
        const char32_t c = text[i];
        if ((c >= 0x80 && c < 0xA0) || c == 0xFFFD)
            return impossible;
        if (!is_letter(c)) {
            cost += c < 0x80 ? ascii_cost(c) : is_common_sign(c) ? 9 : 14;
            ++i;
            continue;
        }
        std::size_t end = i;
        bool mixed = false;
        for (; end < text.size() && is_letter(text[end]); ++end)
            mixed = mixed || text[end] >= 0x80;
        cost += mixed ? mixed_word_cost(text, i, end) : ascii_letter * double(end - i);
        i = end;
    }
    return cost;
}

} // namespace

double text_cost(std::string_view utf8, Writing writing, double limit)
{
    if (utf8.find("\xEF\xBF\xBD") != std::string_view::npos)
        return impossible;
    const std::u32string text = code_points(utf8);
    double cost;
    switch (writing) {
    case Writing::Japanese:
        cost = japanese_cost(text, limit);
        break;
    case Writing::Letters:
        cost = letters_cost(text, limit);
        break;
    default:
        cost = chinese_or_korean_cost(text, writing, limit);
    }
    return cost > limit ? impossible : cost;
}

bool holds_only_first_characters(std::string_view utf8, Writing writing)
{
    for (const char32_t c : code_points(utf8)) {
        const bool first = writing == Writing::Korean ? is_first_hangul(c) : is_first_hanzi(c, writing);
        if (!first && (is_ideograph(c) || in(c, 0xAC00, 0xD7A3) || is_kana(c) || is_halfwidth_katakana(c)))
            return false;
    }
    return true;
}

double noise_cost(std::string_view bytes)
{
    double cost = 0;
    for (const char byte : bytes)
        cost += static_cast<unsigned char>(byte) >= 0x80 ? 8 : ascii_cost(static_cast<unsigned char>(byte));
    return cost;
}
