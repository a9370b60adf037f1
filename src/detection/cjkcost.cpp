#include "cjkcost.h"
#include "charclasses.h"
#include "codepoints.h"
#include "shares.h"
#include "decoding/bytesink.h"
#include "decoding/encodings.h"

#include <cmath>
#include <vector>

namespace {

// Simplified Chinese, Traditional Chinese, Korean.
const Shares han_shares[] = {
#include "hanfrequency.inc"
};

const Shares &shares_of(WritingSystem writing)
{
    return han_shares[writing == WritingSystem::SimplifiedChinese ? 0 : writing == WritingSystem::TraditionalChinese ? 1
                                                                                                                     : 2];
}

// The characters of a code page's ranges, read from the decoder itself.
std::vector<bool> characters_of(const char *encoding, int first_lead, int last_lead, int first_trail,
                                int last_trail, int last_lead_trail)
{
    std::string probes;
    for (int lead = first_lead; lead <= last_lead; ++lead) {
        for (int trail = first_trail; trail <= (lead == last_lead ? last_lead_trail : last_trail); ++trail)
            probes += {char(lead), char(trail), ' '};
    }
    StringSink sink;
    make_decoder(encoding)->decode(probes, sink);
    std::vector<bool> held(0x10000);
    for (const char32_t c : code_points(sink.text)) {
        if (c != U' ' && c < 0x10000 && c != 0xFFFD)
            held[c] = true;
    }
    return held;
}

// The hanzi of GB2312 and Big5 and the hanja and Hangul syllables of KS X
// 1001: what lies beyond them (GBK's and UHC's additions) text of these code
// pages seldom holds, and other text read in them gives at random.
bool is_standard(char32_t c, WritingSystem writing)
{
    static const std::vector<bool> gb2312 = characters_of("GB18030", 0xB0, 0xF7, 0xA1, 0xFE, 0xFE);
    static const std::vector<bool> big5 = characters_of("BIG5", 0xA4, 0xF9, 0x40, 0xFE, 0xD5);
    static const std::vector<bool> ks_x_1001 = characters_of("UHC", 0xB0, 0xFD, 0xA1, 0xFE, 0xFE);
    const std::vector<bool> &standard = writing == WritingSystem::SimplifiedChinese    ? gb2312
                                        : writing == WritingSystem::TraditionalChinese ? big5
                                                                                       : ks_x_1001;
    return c < 0x10000 && standard[c];
}

// What each character of the writing's running text costs by how often it
// stands there, by code point; zero for one never seen.
std::vector<float> seen_costs(WritingSystem writing)
{
    std::vector<float> costs(0x10000);
    for (const CharacterShare &share : shares_of(writing).characters)
        costs[share.character] = float(-std::log2(share.per_100000 / 100000.0));
    return costs;
}

// A hanzi, or a Hangul syllable or hanja: by how often its running text holds
// it where that was counted, else by whether its code page's standard set holds it.
double han_cost(char32_t c, WritingSystem writing)
{
    static const std::vector<float> simplified = seen_costs(WritingSystem::SimplifiedChinese);
    static const std::vector<float> traditional = seen_costs(WritingSystem::TraditionalChinese);
    static const std::vector<float> korean = seen_costs(WritingSystem::Korean);
    const std::vector<float> &seen = writing == WritingSystem::SimplifiedChinese    ? simplified
                                     : writing == WritingSystem::TraditionalChinese ? traditional
                                                                                    : korean;
    if (c < 0x10000 && seen[c] > 0)
        return seen[c];
    if (writing == WritingSystem::Korean && is_ideograph(c))
        return is_standard(c, writing) ? costs::hanja : costs::extension_ideograph;
    return is_standard(c, writing) ? costs::unseen_han : costs::extension_ideograph;
}

double chinese_or_korean_character_cost(char32_t c, WritingSystem writing)
{
    if (is_ideograph(c) || (writing == WritingSystem::Korean && in(c, 0xAC00, 0xD7A3)))
        return han_cost(c, writing);
    if (in(c, 0xAC00, 0xD7A3))
        return costs::extension_ideograph;
    if (is_cjk_punctuation(c))
        return is_common_cjk_punctuation(c) ? costs::common_cjk_punctuation : costs::cjk_punctuation;
    if (is_fullwidth_alphanumeric(c))
        return costs::fullwidth_alphanumeric;
    if (is_kana(c) || is_halfwidth_katakana(c))
        return costs::kana_in_chinese_or_korean;
    return is_private_use(c) ? costs::private_use : costs::other_character;
}

} // namespace

double chinese_or_korean_cost(const std::u32string &text, WritingSystem writing, double limit)
{
    return ideographic_text_cost(text, limit, [writing](const std::u32string &characters, std::size_t i) {
        return chinese_or_korean_character_cost(characters[i], writing) + glued_cost(characters, i);
    });
}
