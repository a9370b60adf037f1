#include "letterscost.h"
#include "charclasses.h"
#include "lettercharacters.h"
#include "letterlanguages.h"
#include "thaicost.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Signs that text in these code pages holds: quotes, dashes, the no-break space, °, ×, €, ©.
bool is_common_sign(char32_t c)
{
    static const std::u32string signs = U"\u00A0\u00AB\u00BB\u00B7\u00B0\u00D7\u00A9\u00AE\u00A3\u00A7\u00BF\u00A1"
                                        U"\u2013\u2014\u2018\u2019\u201A\u201C\u201D\u201E\u2022\u2026\u20AC";
    return signs.find(c) != std::u32string::npos;
}

// Whether each accented letter of a text stands in a word with ASCII letters:
// in the run of letters around it, which is looked through once for all its
// letters, as a run may be thousands of accented letters long. Asked in the
// order of the text.
class WordsWithAscii
{
public:
    explicit WordsWithAscii(const std::u32string &characters)
        : text(characters) {}

    bool hold(std::size_t i)
    {
        if (i >= end) {
            std::size_t begin = i;
            while (begin > end && is_letter(text[begin - 1]))
                --begin;
            for (end = i; end < text.size() && is_letter(text[end]);)
                ++end;
            ascii = std::any_of(text.begin() + std::ptrdiff_t(begin), text.begin() + std::ptrdiff_t(end),
                                is_ascii_letter);
        }
        return ascii;
    }

private:
    const std::u32string &text;
    std::size_t end = 0;   // of the run last looked through
    bool ascii = false;
};

// What a letter costs by where it stands, whatever the language.
double letter_place_cost(const std::u32string &text, std::size_t i, const Character &letter,
                         WordsWithAscii &words_with_ascii)
{
    const UScriptCode script = letter.script;
    const char32_t before = i > 0 ? text[i - 1] : U' ';
    const char32_t after = i + 1 < text.size() ? text[i + 1] : U' ';
    double cost = 0;
    if (script == USCRIPT_THAI) {
        cost += thai_place_cost(before, text[i], after);
    } else if (script == USCRIPT_LATIN) {
        // An accented letter stands in a word of ASCII letters.
        if (!words_with_ascii.hold(i))
            cost += costs::accented_word_without_ascii;
    } else if (is_ascii_letter(before) || is_ascii_letter(after)) {
        cost += costs::alphabet_glued_to_latin;
    }
    if (letter.upper)
        cost += character(before).lower   ? costs::capital_after_small
                : character(before).upper ? costs::capital_after_capital
                                          : costs::capital_elsewhere;
    return cost;
}

// What the words of a text with letters above ASCII cost as the letters of
// each language, and in the Latin alphabet as the pairs its accented letters
// stand in. A text is in one language, so its accented words are weighed in
// the one that fits them all best: 「Upravovaná buňka」 is not Slovak in one
// word and Lithuanian in the next. Words of ASCII letters alone cost
// the same in every language, as a text mixes in names and words of others,
// such as English names of options in French messages.
class WordCosts
{
public:
    explicit WordCosts(const std::u32string &text)
        : words_with_ascii(text) {}

    // Adds the word text[begin, end) to each language's cost, and returns what it costs in any
    // language: its letters if all are ASCII, else its accented letters' places and the letters
    // no language writes.
    double add(const std::u32string &text, std::size_t begin, std::size_t end)
    {
        if (std::all_of(text.begin() + std::ptrdiff_t(begin), text.begin() + std::ptrdiff_t(end),
                        [](char32_t c) { return c < 0x80; })) {
            add_latin_word(text, begin, end);
            return costs::ascii_letter * double(end - begin);
        }
        double shared = 0;
        ByLanguage word{};
        char32_t before = U' ';
        bool accented_before = false;
        for (std::size_t i = begin; i < end; ++i) {
            const Character &letter = character(text[i]);
            const bool accented = text[i] >= 0x80;
            if (accented)
                shared += letter_place_cost(text, i, letter, words_with_ascii);
            if (!letter.costs) {
                shared += costs::foreign_letter;
            } else if ((accented || accented_before) && letter.script == USCRIPT_LATIN) {
                // Only the languages of the Latin alphabet have pairs, and no other letter is theirs.
                add_pair_cost(before, letter.lower_case, word);
            } else {
                for (std::size_t language = 0; language < language_count; ++language)
                    word[language] += (*letter.costs)[language];
            }
            before = letter.lower_case;
            accented_before = accented;
        }
        if (accented_before)
            add_pair_cost(before, U' ', word);
        // A name or a word of another language of the same alphabet may stand
        // in the text: any word costs at most what it costs in its own language
        // and the switch.
        const Least own = least_by_alphabet(word);
        for (std::size_t language = 0; language < language_count; ++language) {
            const float switched = (latin[language] ? own.latin : own.other) + float(costs::word_of_another_language);
            by_language[language] += std::min(word[language], switched);
        }
        best = least_by_alphabet(by_language);
        return shared;
    }

    // The least the accented words' letters can cost in any language, as far as they are counted.
    double at_least() const
    {
        return std::min(best.latin, best.other + latin_letter_in_other_alphabet * float(ascii_letters));
    }

    // What the accented words' letters cost in the language that the whole
    // text fits best, its words of ASCII letters too: 「è」 and 「ù」 among
    // Italian words are Italian, not Czech 「č」 and 「ů」.
    double in_best_language() const
    {
        const ByLanguage fit = ascii_fit();
        ByLanguage cost = by_language;
        for (std::size_t language = 0; language < language_count; ++language)
            cost[language] += latin[language] ? 0 : latin_letter_in_other_alphabet * float(ascii_letters);
        std::size_t chosen = 0;
        for (std::size_t language = 1; language < language_count; ++language) {
            if (cost[language] + fit[language] < cost[chosen] + fit[chosen])
                chosen = language;
        }
        return cost[chosen];
    }

private:
    // A text of another alphabet holds a Latin word or two; one of Latin words
    // with a word of another alphabet is a Latin text with a letter misread.
    // Words of ASCII letters cost the same in each language of the Latin
    // alphabet, as a text mixes in names and words of others, but they tell
    // which language it is in. Only their letters are counted here, as a text
    // may be thousands of them: what they cost is added up once.
    void add_latin_word(const std::u32string &text, std::size_t begin, std::size_t end)
    {
        ascii_letters += end - begin;
        for (std::size_t i = begin; i < end; ++i)
            ++ascii_letter_counts[(text[i] | 0x20) - 'a'];
    }

    // How the ASCII letters counted fit each language, at their weight.
    ByLanguage ascii_fit() const
    {
        ByLanguage fit{};
        for (std::size_t letter = 0; letter < ascii_letter_counts.size(); ++letter) {
            if (ascii_letter_counts[letter] == 0)
                continue;
            const float weight = float(costs::ascii_letter_fit_weight) * float(ascii_letter_counts[letter]);
            const ByLanguage &letter_fit = ascii_letter_fit(char32_t('a' + letter));
            for (std::size_t language = 0; language < language_count; ++language)
                fit[language] += weight * letter_fit[language];
        }
        return fit;
    }

    // How much more an ASCII letter costs in each language than on the
    // average of the Latin ones, which is what the others cost it.
    static const ByLanguage &ascii_letter_fit(char32_t lower)
    {
        static const std::array<ByLanguage, 26> fits = [] {
            std::array<ByLanguage, 26> built{};
            std::size_t other = 0;
            while (is_latin_language(other))
                ++other;
            for (char32_t letter = 'a'; letter <= 'z'; ++letter) {
                const ByLanguage &cost = *letter_cost(letter);
                for (std::size_t language = 0; language < language_count; ++language)
                    built[letter - 'a'][language] = cost[language] - cost[other];
            }
            return built;
        }();
        return fits[lower - 'a'];
    }

    struct Least
    {
        float latin = 0;
        float other = 0;
    };

    // The least cost of the languages of the Latin alphabet, and of the others.
    Least least_by_alphabet(const ByLanguage &cost) const
    {
        Least least{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
        for (std::size_t language = 0; language < language_count; ++language) {
            if (latin[language])
                least.latin = std::min(least.latin, cost[language]);
            else
                least.other = std::min(least.other, cost[language]);
        }
        return least;
    }

    static constexpr float latin_letter_in_other_alphabet = float(costs::latin_letter_in_other_alphabet);
    const std::array<bool, language_count> &latin = latin_languages();
    WordsWithAscii words_with_ascii;
    ByLanguage by_language{};   // the accented words
    Least best;                 // of by_language
    std::size_t ascii_letters = 0;
    std::array<std::size_t, 26> ascii_letter_counts{};
};

// The ordinal signs º and ª after a number or an abbreviation, as in 「nº10」 and 「1ª」.
bool is_ordinal_sign(const std::u32string &text, std::size_t i)
{
    if (text[i] != U'\u00BA' && text[i] != U'\u00AA')
        return false;
    const char32_t before = i > 0 ? text[i - 1] : U' ';
    return in(before, '0', '9') || before == 'n' || before == 'N';
}

} // namespace

// The text as the language of the code page that fits it best writes it.
double letters_cost(const std::u32string &text, double limit)
{
    double cost = thai_words_cost(text);
    WordCosts words(text);
    for (std::size_t i = 0; i < text.size() && cost + words.at_least() <= limit;) {
        const char32_t c = text[i];
        if ((c >= 0x80 && c < 0xA0) || c == 0xFFFD)
            return impossible;
        if (is_ordinal_sign(text, i)) {
            cost += costs::ordinal_sign;
            ++i;
            continue;
        }
        if (!is_letter(c)) {
            cost += c < 0x80 ? ascii_cost(c) : is_common_sign(c) ? costs::common_sign
                                                                 : costs::other_sign;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && is_letter(text[end]) && !is_ordinal_sign(text, end))
            ++end;
        cost += words.add(text, i, end);
        i = end;
    }
    return cost + words.in_best_language();
}
