#include "cjkcost.h"
#include "charclasses.h"
#include "codepoints.h"
#include "decoding/bytesink.h"
#include "decoding/encodings.h"

#include <vector>

namespace {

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
            return is_first_hangul(c) ? costs::first_hangul : costs::other_hangul;
        if (is_ideograph(c))
            return costs::hanja;
    } else if (is_ideograph(c)) {
        return is_first_hanzi(c, writing) ? costs::first_hanzi : costs::other_hanzi;
    }
    if (is_cjk_punctuation(c))
        return is_common_cjk_punctuation(c) ? costs::common_cjk_punctuation : costs::cjk_punctuation;
    if (is_fullwidth_alphanumeric(c))
        return costs::fullwidth_alphanumeric;
    if (is_kana(c) || is_halfwidth_katakana(c))
        return costs::kana_in_chinese_or_korean;
    return is_private_use(c) ? costs::private_use : costs::other_character;
}

} // namespace

double chinese_or_korean_cost(const std::u32string &text, Writing writing, double limit)
{
    return ideographic_text_cost(text, limit, [writing](const std::u32string &text, std::size_t i) {
        return chinese_or_korean_character_cost(text[i], writing) + glued_cost(text, i);
    });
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
