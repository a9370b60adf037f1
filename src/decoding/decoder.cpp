#include "decoder.h"
#include "bytetable.h"
#include "converters.h"
#include "japanese.h"
#include "utf16.h"
#include "utf8.h"

namespace {

struct Mapping
{
    const char *name;   // as the detector reports it
    std::unique_ptr<Decoder> (*make)();
};

// Which decoder serves each name the detector reports, and why where it is not the obvious one.
// Single- and double-byte code pages are decoded through byte tables (fast, and
// each byte read on its own, so glibc's CP1255 and CP1258 cannot compose
// combining marks with the letter before). The single-byte tables come from
// glibc: it leaves unassigned bytes unassigned (ICU fills them with C1
// controls or look-alikes).
const Mapping mappings[] = {
    {"utf-8", [] { return make_utf8_decoder(); }},       // the label when the detector names nothing
    {"ASCII", [] { return make_utf8_decoder(); }},       // a subset of UTF-8; stray high bytes become U+FFFD
    {"UTF-8", [] { return make_utf8_decoder(); }},
    {"UTF-16", [] { return make_utf16_decoder(); }},
    {"UTF-32", [] { return make_utf32_decoder(); }},
    {"SHIFT_JIS", [] { return make_icu_table_decoder("windows-31j"); }},   // code page 932: NEC and IBM extension characters
    {"EUC-JP", [] { return make_euc_jp_decoder(); }},                      // the extensions of both code page 51932 and eucJP-ms
    {"ISO-2022-JP", [] { return make_iso_2022_jp_decoder(); }},            // code page 932's extensions, half-width katakana
    {"EUC-KR", [] { return make_iconv_table_decoder("UHC"); }},            // code page 949 is a superset, and what Windows writes
    {"UHC", [] { return make_iconv_table_decoder("UHC"); }},               // glibc's has no private-use single bytes, unlike ICU's
    {"BIG5", [] { return make_iconv_table_decoder("CP950"); }},            // Big5 as Windows writes it, euro sign included
    {"EUC-TW", [] { return make_iconv_decoder("EUC-TW"); }},               // all seven CNS 11643 planes
    {"GB18030", [] { return make_icu_decoder("gb18030"); }},
    {"HZ-GB-2312", [] { return make_icu_decoder("HZ"); }},                 // glibc has no HZ
    {"ISO-2022-CN", [] { return make_iconv_decoder("ISO-2022-CN-EXT"); }}, // a superset that also reads the SS2/SS3 planes
    {"ISO-2022-KR", [] { return make_iconv_decoder("ISO-2022-KR"); }},     // ASCII outside SO...SI: ICU's gives ₩ for a backslash
    {"IBM852", [] { return make_iconv_table_decoder("IBM852"); }},
    {"IBM855", [] { return make_iconv_table_decoder("IBM855"); }},
    {"IBM866", [] { return make_iconv_table_decoder("IBM866"); }},
    {"ISO-8859-1", [] { return make_iconv_table_decoder("CP1252"); }},     // files so named carry Windows quotes and dashes in 0x80-0x9F
    {"ISO-8859-2", [] { return make_iconv_table_decoder("ISO-8859-2"); }},
    {"ISO-8859-3", [] { return make_iconv_table_decoder("ISO-8859-3"); }},
    {"ISO-8859-4", [] { return make_iconv_table_decoder("ISO-8859-4"); }},
    {"ISO-8859-5", [] { return make_iconv_table_decoder("ISO-8859-5"); }},
    {"ISO-8859-6", [] { return make_iconv_table_decoder("ISO-8859-6"); }},
    {"ISO-8859-7", [] { return make_iconv_table_decoder("ISO-8859-7"); }},
    {"ISO-8859-8", [] { return make_iconv_table_decoder("ISO-8859-8"); }},
    {"ISO-8859-9", [] { return make_iconv_table_decoder("CP1254"); }},     // as ISO-8859-1, for Turkish
    {"ISO-8859-10", [] { return make_iconv_table_decoder("ISO-8859-10"); }},
    {"ISO-8859-11", [] { return make_iconv_table_decoder("CP874"); }},     // as ISO-8859-1, for Thai
    {"ISO-8859-13", [] { return make_iconv_table_decoder("ISO-8859-13"); }},
    {"ISO-8859-15", [] { return make_iconv_table_decoder("ISO-8859-15"); }},
    {"ISO-8859-16", [] { return make_iconv_table_decoder("ISO-8859-16"); }},
    {"KOI8-R", [] { return make_iconv_table_decoder("KOI8-R"); }},
    {"MAC-CENTRALEUROPE", [] { return make_iconv_table_decoder("MAC-CENTRALEUROPE"); }},
    {"MAC-CYRILLIC", [] { return make_iconv_table_decoder("MAC-CYRILLIC"); }},
    {"TIS-620", [] { return make_iconv_table_decoder("CP874"); }},         // Thai with the Windows additions in 0x80-0x9F
    {"VISCII", [] { return make_iconv_table_decoder("VISCII"); }},         // ICU has no VISCII
    {"WINDOWS-1250", [] { return make_iconv_table_decoder("CP1250"); }},
    {"WINDOWS-1251", [] { return make_iconv_table_decoder("CP1251"); }},
    {"WINDOWS-1252", [] { return make_iconv_table_decoder("CP1252"); }},
    {"WINDOWS-1253", [] { return make_iconv_table_decoder("CP1253"); }},
    {"WINDOWS-1254", [] { return make_iconv_table_decoder("CP1254"); }},
    {"WINDOWS-1255", [] { return make_iconv_table_decoder("CP1255"); }},
    {"WINDOWS-1256", [] { return make_iconv_table_decoder("CP1256"); }},
    {"WINDOWS-1257", [] { return make_iconv_table_decoder("CP1257"); }},
    {"WINDOWS-1258", [] { return make_iconv_table_decoder("CP1258"); }},
};

} // namespace

std::vector<std::string> decoder_names()
{
    std::vector<std::string> names;
    for (const Mapping &mapping : mappings)
        names.emplace_back(mapping.name);
    return names;
}

std::unique_ptr<Decoder> make_decoder(const std::string &name)
{
    for (const Mapping &mapping : mappings) {
        if (name == mapping.name)
            return mapping.make();
    }
    // A name newer than this table: glibc knows most encodings by their usual names.
    return make_iconv_decoder(name.c_str());
}
