#include "letterlanguages.h"
#include "costs.h"
#include "shares.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

const Shares language_shares[] = {
#include "letterfrequency.inc"
};

// The header counts them, as the tables of costs are arrays of that size.
static_assert(language_count == std::size(language_shares));

struct PairShare
{
    const char32_t *pair;
    int per_100000;
};

struct LanguagePairs
{
    const char *code;
    int word_starts;
    std::vector<PairShare> pairs;
};

const LanguagePairs language_pairs[] = {
#include "letterpairs.inc"
};

// What each letter costs in each language, in bits, by its lower case; an
// ASCII letter in a language of another alphabet as in the Latin ones on the
// average, for the names and words its text leaves untranslated.
using LetterCosts = std::unordered_map<char32_t, ByLanguage>;

LetterCosts letter_costs()
{
    LetterCosts costs;
    for (std::size_t language = 0; language < language_count; ++language) {
        for (const CharacterShare &share : language_shares[language].characters) {
            auto inserted = costs.try_emplace(share.character);
            if (inserted.second)
                inserted.first->second.fill(float(costs::foreign_letter));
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

} // namespace

const ByLanguage *letter_cost(char32_t lower)
{
    static const LetterCosts costs = letter_costs();
    const auto found = costs.find(lower);
    return found != costs.end() ? &found->second : nullptr;
}

namespace {

// In the languages of the Latin alphabet, what a letter costs by the one
// before it where either is accented, in bits: 「êt」 and 「ît」 are French,
// 「ít」 is not. A space stands for a word's start and end; a word's end costs
// what it is more likely after its last letter than after any. A pair a
// language's text never showed costs its letter alone and unseen_pair more
// there; a language without a table of pairs (Cyrillic, Greek, Thai, ...)
// costs each letter alone.
class PairCosts
{
public:
    PairCosts()
    {
        // Looked up for each accented letter of every reading: short chains.
        costs.max_load_factor(0.25f);
        for (const LanguagePairs &source : language_pairs) {
            const std::size_t language = language_of(source.code);
            has_pairs[language] = true;
            std::unordered_map<char32_t, double> letters{{U' ', source.word_starts}};
            for (const CharacterShare &share : language_shares[language].characters)
                letters.emplace(share.character, share.per_100000);
            const double word_end = -std::log2(source.word_starts / 100000.0);
            for (const PairShare &share : source.pairs) {
                const char32_t first = share.pair[0], second = share.pair[1];
                const auto before = letters.find(first);
                if (before == letters.end())
                    continue;
                auto inserted = costs.try_emplace(key(first, second));
                if (inserted.second)
                    inserted.first->second.fill(unseen);
                const double cost = -std::log2(share.per_100000 / before->second);
                inserted.first->second[language] = float(second == U' ' ? cost - word_end : cost);
            }
        }
        // Looked up for each accented letter of every reading: each pair's and
        // each letter's costs in every language are worked out once here.
        for (auto &entry : costs)
            entry.second = paired(alone(char32_t(entry.first & 0xFFFFFFFF)), &entry.second);
        for (const Shares &language : language_shares) {
            for (const CharacterShare &share : language.characters)
                unseen_after.try_emplace(share.character, paired(alone(share.character), nullptr));
        }
        unseen_after.try_emplace(U' ', paired(alone(U' '), nullptr));
    }

    // Adds what second costs after first to each language's cost.
    void add(char32_t first, char32_t second, ByLanguage &cost) const
    {
        const auto found = costs.find(key(first, second));
        const auto unseen_pair = unseen_after.find(second);
        const ByLanguage &added = found != costs.end()                ? found->second
                                  : unseen_pair != unseen_after.end() ? unseen_pair->second
                                                                      : alone(second);
        for (std::size_t language = 0; language < language_count; ++language)
            cost[language] += added[language];
    }

private:
    static constexpr float unseen = -1;

    static std::size_t language_of(std::string_view code)
    {
        std::size_t language = 0;
        while (language_shares[language].code != code)
            ++language;
        return language;
    }

    // What a letter costs in each language without the one before it; a word's end, nothing.
    static ByLanguage alone(char32_t letter)
    {
        const ByLanguage *costs = letter == U' ' ? nullptr : letter_cost(letter);
        return costs ? *costs : ByLanguage{};
    }

    // What a letter that costs alone costs after the letter of a pair that each
    // language's text showed as seen (nullptr for none), or never showed.
    ByLanguage paired(const ByLanguage &alone, const ByLanguage *seen) const
    {
        ByLanguage cost = alone;
        for (std::size_t language = 0; language < language_count; ++language) {
            if (has_pairs[language] && alone[language] < float(costs::foreign_letter)) {
                cost[language] = seen && (*seen)[language] != unseen
                                     ? std::max((*seen)[language], alone[language] - float(costs::most_pair_gain))
                                     : alone[language] + float(costs::unseen_pair);
            }
        }
        return cost;
    }

    static std::uint64_t key(char32_t first, char32_t second)
    {
        return std::uint64_t(first) << 32 | second;
    }

    std::array<bool, language_count> has_pairs{};
    std::unordered_map<std::uint64_t, ByLanguage> costs;
    std::unordered_map<char32_t, ByLanguage> unseen_after;
};

} // namespace

bool is_latin_language(std::size_t language)
{
    return language_shares[language].characters.front().character < 0x80;
}

const std::array<bool, language_count> &latin_languages()
{
    static const std::array<bool, language_count> latin = [] {
        std::array<bool, language_count> built{};
        for (std::size_t language = 0; language < language_count; ++language)
            built[language] = is_latin_language(language);
        return built;
    }();
    return latin;
}

void add_pair_cost(char32_t first, char32_t second, ByLanguage &cost)
{
    static const PairCosts pairs;
    pairs.add(first, second, cost);
}
