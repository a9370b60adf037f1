/*
 * Finds the encoding a file declares in its first 4096 bytes. Each '=' directly preceded by
 * CHARSET or ENCODING, in any case, has the name after it read and looked up among the aliases,
 * and the first known name gives the label. Unknown names, such as UTF-8, are passed over, and the
 * search goes on to the next '='.
 */
#include "declared.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

// The names writers give these encodings, in upper case (as a name is
// matched whatever its case), and the label for each.
struct Alias
{
    std::string_view name;
    const char *label;
};

// clang-format off
constexpr Alias aliases[] = {
    {"SHIFT_JIS", "SHIFT_JIS"},       {"SHIFT-JIS", "SHIFT_JIS"},       {"SJIS", "SHIFT_JIS"},
    {"X-SJIS", "SHIFT_JIS"},          {"WINDOWS-31J", "SHIFT_JIS"},     {"CP932", "SHIFT_JIS"},
    {"MS_KANJI", "SHIFT_JIS"},        {"EUC-JP", "EUC-JP"},             {"X-EUC-JP", "EUC-JP"},
    {"ISO-2022-JP", "ISO-2022-JP"},   {"GB2312", "GB18030"},            {"GBK", "GB18030"},
    {"GB18030", "GB18030"},           {"X-GBK", "GB18030"},             {"BIG5", "BIG5"},
    {"BIG-5", "BIG5"},                {"X-X-BIG5", "BIG5"},             {"CP950", "BIG5"},
    {"EUC-KR", "UHC"},                {"KS_C_5601-1987", "UHC"},        {"CP949", "UHC"},
    {"UHC", "UHC"},                   {"WINDOWS-949", "UHC"},           {"WINDOWS-1252", "WINDOWS-1252"},
    {"ISO-8859-1", "ISO-8859-1"},     {"LATIN1", "ISO-8859-1"},         {"ISO-8859-15", "ISO-8859-15"},   {"LATIN-9", "ISO-8859-15"},         {"US-ASCII", "WINDOWS-1252"},
    {"WINDOWS-1250", "WINDOWS-1250"}, {"ISO-8859-2", "ISO-8859-2"},     {"WINDOWS-1254", "WINDOWS-1254"},
    {"WINDOWS-1251", "WINDOWS-1251"}, {"KOI8-R", "KOI8-R"},             {"IBM866", "IBM866"},
    {"CP866", "IBM866"},              {"X-MAC-CYRILLIC", "MAC-CYRILLIC"}, {"WINDOWS-1253", "WINDOWS-1253"},
    {"ISO-8859-7", "ISO-8859-7"},     {"TIS-620", "TIS-620"},           {"WINDOWS-874", "TIS-620"},
};
// clang-format on

bool equal_in_upper_case(std::string_view text, std::string_view upper_key)
{
    // The four-iterator std::equal also compares lengths, so a prefix or a longer text never
    // matches.
    return std::equal(text.begin(), text.end(), upper_key.begin(), upper_key.end(),
                      [](char c, char k) { return std::toupper(static_cast<unsigned char>(c)) == k; });
}

bool is_name_character(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == ':';
}

// The name after "charset=" or "encoding=" at offset, past its quote.
std::string_view name_at(std::string_view head, std::size_t offset)
{
    // Opening quotes and spaces are skipped. The name ends at the first byte that is not a letter,
    // digit, '-', '_', '.' or ':', so a closing quote or '>' ends it.
    while (offset < head.size() && (head[offset] == '"' || head[offset] == '\'' || head[offset] == ' '))
        ++offset;
    std::size_t end = offset;
    while (end < head.size() && is_name_character(head[end]))
        ++end;
    return head.substr(offset, end - offset);
}

const char *label_of(std::string_view name)
{
    // The first alias whose name matches decides the label; an empty name matches none.
    const auto found = std::find_if(std::begin(aliases), std::end(aliases),
                                    [name](const Alias &alias) { return equal_in_upper_case(name, alias.name); });
    return found != std::end(aliases) ? found->label : nullptr;
}

} // namespace

std::string declared_encoding(std::string_view bytes)
{
    const std::string_view head = bytes.substr(0, 4096);
    for (std::size_t at = head.find('='); at != std::string_view::npos; at = head.find('=', at + 1)) {
        for (const std::string_view key : {std::string_view("CHARSET"), std::string_view("ENCODING")}) {
            // The key must sit right before the '=', so "charset =" does not match, while
            // "x-charset=" does, as only the key's length before the '=' is compared.
            if (at >= key.size() && equal_in_upper_case(head.substr(at - key.size(), key.size()), key)) {
                if (const char *label = label_of(name_at(head, at + 1)))
                    return label;
            }
        }
    }
    // The result is an empty string when nothing known is declared.
    return {};
}
