#include "encodings.h"
#include "bytetable.h"
#include "converters.h"
#include "euctw.h"
#include "gb18030.h"
#include "hz.h"
#include "iso2022.h"
#include "japanese.h"
#include "utf16.h"
#include "utf8.h"

namespace {

// A family of decoders is one piece of code, built for a converter's name
// where it takes one.
struct Family
{
    const char *name;
    std::unique_ptr<Decoder> (*make)(const char *converter);
};

const Family utf8{"utf-8", [](const char *) { return make_utf8_decoder(); }};
const Family utf16{"utf-16", [](const char *) { return make_utf16_decoder(ByteOrder::marked); }};
const Family utf16le{"utf-16", [](const char *) { return make_utf16_decoder(ByteOrder::little); }};
const Family utf16be{"utf-16", [](const char *) { return make_utf16_decoder(ByteOrder::big); }};
const Family utf32{"utf-32", [](const char *) { return make_utf32_decoder(ByteOrder::marked); }};
const Family utf32le{"utf-32", [](const char *) { return make_utf32_decoder(ByteOrder::little); }};
const Family utf32be{"utf-32", [](const char *) { return make_utf32_decoder(ByteOrder::big); }};
const Family euc_jp{"euc-jp", [](const char *) { return make_euc_jp_decoder(); }};
const Family iso_2022_jp{"iso-2022-jp", [](const char *) { return make_iso_2022_jp_decoder(); }};
const Family gb18030{"gb18030", [](const char *) { return make_gb18030_decoder(); }};
const Family icu_table{"icu-table", make_icu_table_decoder};
const Family iconv_table{"iconv-table", make_iconv_table_decoder};
const Family euc_tw{"euc-tw", [](const char *) { return make_euc_tw_decoder(); }};
const Family hz{"hz", [](const char *) { return make_hz_decoder(); }};
const Family iso_2022_cn{"iso-2022-cn", [](const char *) { return make_iso_2022_cn_decoder(); }};
const Family iso_2022_kr{"iso-2022-kr", [](const char *) { return make_iso_2022_kr_decoder(); }};

struct Mapping
{
    const char *name;   // as the detector reports it
    const Family &family;
    const char *converter;   // ICU's or glibc's name, for the families that take one
};

// Which decoder serves each name the detector reports, and why where it is not the obvious one.
// Single- and double-byte code pages are decoded through byte tables (fast, and
// each byte read on its own, so glibc's CP1255 and CP1258 cannot compose
// combining marks with the letter before). The single-byte tables come from
// glibc: it leaves unassigned bytes unassigned (ICU fills them with C1
// controls or look-alikes).
constexpr char unnamed_label[] = "utf-8";

const Mapping mappings[] = {
    {unnamed_label, utf8, nullptr},                   // the label when the detector names nothing
    {"ASCII", utf8, nullptr},                         // a subset of UTF-8; stray high bytes become U+FFFD
    {"UTF-8", utf8, nullptr},
    {"UTF-16", utf16, nullptr},
    {"UTF-16LE", utf16le, nullptr},                   // mark-less text whose zero bytes tell its order
    {"UTF-16BE", utf16be, nullptr},
    {"UTF-32", utf32, nullptr},
    {"UTF-32LE", utf32le, nullptr},
    {"UTF-32BE", utf32be, nullptr},
    {"SHIFT_JIS", icu_table, "windows-31j"},          // code page 932: NEC and IBM extension characters
    {"EUC-JP", euc_jp, nullptr},                      // the extensions of both code page 51932 and eucJP-ms
    {"ISO-2022-JP", iso_2022_jp, nullptr},            // code page 932's extensions, half-width katakana
    {"EUC-KR", iconv_table, "UHC"},                   // code page 949 is a superset, and what Windows writes
    {"UHC", iconv_table, "UHC"},                      // glibc's has no private-use single bytes, unlike ICU's
    {"BIG5", iconv_table, "CP950"},                   // Big5 as Windows writes it, euro sign included
    {"EUC-TW", euc_tw, nullptr},                      // the CNS 11643 planes glibc has: 1 to 7 and 15
    {"GB18030", gb18030, nullptr},                    // the 2022 edition on every system
    {"HZ-GB-2312", hz, nullptr},                      // RFC 1843, GB2312 as GB18030 maps it
    {"ISO-2022-CN", iso_2022_cn, nullptr},            // RFC 1922 with ISO-2022-CN-EXT's SS2/SS3 planes and ISO-IR-165
    {"ISO-2022-KR", iso_2022_kr, nullptr},            // RFC 1557: ASCII outside SO...SI, KS X 1001 within
    {"IBM852", iconv_table, "IBM852"},
    {"IBM855", iconv_table, "IBM855"},
    {"IBM865", iconv_table, "IBM865"},
    {"IBM866", iconv_table, "IBM866"},
    {"ISO-8859-1", iconv_table, "CP1252"},            // files so named carry Windows quotes and dashes in 0x80-0x9F
    {"ISO-8859-2", iconv_table, "ISO-8859-2"},
    {"ISO-8859-3", iconv_table, "ISO-8859-3"},
    {"ISO-8859-4", iconv_table, "ISO-8859-4"},
    {"ISO-8859-5", iconv_table, "ISO-8859-5"},
    {"ISO-8859-6", iconv_table, "ISO-8859-6"},
    {"ISO-8859-7", iconv_table, "ISO-8859-7"},
    {"ISO-8859-8", iconv_table, "ISO-8859-8"},
    {"ISO-8859-9", iconv_table, "CP1254"},            // as ISO-8859-1, for Turkish
    {"ISO-8859-10", iconv_table, "ISO-8859-10"},
    {"ISO-8859-11", iconv_table, "CP874"},            // as ISO-8859-1, for Thai
    {"ISO-8859-13", iconv_table, "ISO-8859-13"},
    {"ISO-8859-15", iconv_table, "ISO-8859-15"},
    {"ISO-8859-16", iconv_table, "ISO-8859-16"},
    {"KOI8-R", iconv_table, "KOI8-R"},
    {"MAC-CENTRALEUROPE", iconv_table, "MAC-CENTRALEUROPE"},
    {"MAC-CYRILLIC", iconv_table, "MAC-CYRILLIC"},
    {"TIS-620", iconv_table, "CP874"},                // Thai with the Windows additions in 0x80-0x9F
    {"VISCII", iconv_table, "VISCII"},                // ICU has no VISCII
    {"WINDOWS-1250", iconv_table, "CP1250"},
    {"WINDOWS-1251", iconv_table, "CP1251"},
    {"WINDOWS-1252", iconv_table, "CP1252"},
    {"WINDOWS-1253", iconv_table, "CP1253"},
    {"WINDOWS-1254", iconv_table, "CP1254"},
    {"WINDOWS-1255", iconv_table, "CP1255"},
    {"WINDOWS-1256", iconv_table, "CP1256"},
    {"WINDOWS-1257", iconv_table, "CP1257"},
    {"WINDOWS-1258", iconv_table, "CP1258"},
};

} // namespace

LabelledDecoder decoder_for_label(const std::string &label)
{
    try {
        return {label, make_decoder(label)};
    } catch (const DecoderRefused &) {
        return {"utf-8 (forced)", make_utf8_decoder()};
    }
}

std::vector<Encoding> encodings()
{
    std::vector<Encoding> rows;
    for (const Mapping &mapping : mappings)
        rows.push_back({mapping.name, mapping.family.name});
    return rows;
}

std::unique_ptr<Decoder> make_decoder(const std::string &name)
{
    for (const Mapping &mapping : mappings) {
        if (name == mapping.name)
            return mapping.family.make(mapping.converter);
    }
    // A name newer than this table: glibc knows most encodings by their usual names.
    return make_iconv_decoder(name.c_str());
}
