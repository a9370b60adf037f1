#include "decoder.h"
#include "fileio.h"
#include "bytetable.h"
#include "japanese.h"
#include "utf8.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t output_chunk = 1 << 16;
constexpr std::size_t input_chunk = 1 << 26;

class DecodeError : public std::runtime_error
{
public:
    explicit DecodeError(const std::string &what) : std::runtime_error("decoding failed: " + what) {}
};

// ICU's default substitution gives U+001A for some code pages; we always want U+FFFD.
void substitute_fffd(const void *, UConverterToUnicodeArgs *args, const char *, int32_t,
                     UConverterCallbackReason reason, UErrorCode *error)
{
    if (reason > UCNV_IRREGULAR)
        return;   // reset, close or clone: nothing to write
    static const UChar fffd = 0xFFFD;
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &fffd, 1, 0, error);
}

struct ConverterCloser
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter open_converter(const char *name)
{
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &error));
    if (U_FAILURE(error))
        throw DecoderRefused(std::string("ICU has no converter ") + name);
    return converter;
}

class IcuDecoder : public Decoder
{
public:
    explicit IcuDecoder(const char *name)
        : source(open_converter(name))
        , utf8(open_converter("UTF-8"))
    {
        UErrorCode error = U_ZERO_ERROR;
        ucnv_setToUCallBack(source.get(), substitute_fffd, nullptr, nullptr, nullptr, &error);
    }

    void decode(std::string_view input, ByteSink &out) override
    {
        // ICU converts straight from the source to UTF-8 through a small pivot
        // buffer, and takes at most 2 GiB of input per call.
        UChar pivot[1024];
        UChar *pivot_source = pivot;
        UChar *pivot_target = pivot;
        char target[output_chunk];
        const char *s = input.data();
        const char *const end = s + input.size();
        bool reset = true;
        do {
            const char *const piece_end = s + std::min<std::size_t>(std::size_t(end - s), input_chunk);
            const bool flush = piece_end == end;
            for (;;) {
                char *t = target;
                UErrorCode error = U_ZERO_ERROR;
                ucnv_convertEx(utf8.get(), source.get(), &t, target + sizeof target, &s, piece_end,
                               pivot, &pivot_source, &pivot_target, pivot + 1024, reset, flush, &error);
                reset = false;
                out.write(target, std::size_t(t - target));
                if (error == U_BUFFER_OVERFLOW_ERROR)
                    continue;
                if (U_FAILURE(error))
                    throw DecodeError(u_errorName(error));
                break;
            }
        } while (s < end);
    }

private:
    Converter source;
    Converter utf8;
};

class IconvDecoder : public Decoder
{
public:
    explicit IconvDecoder(const char *name)
        : descriptor(iconv_open("UTF-8", name))
    {
        if (descriptor == iconv_t(-1))
            throw DecoderRefused(std::string("iconv has no converter ") + name);
    }
    ~IconvDecoder() override { iconv_close(descriptor); }
    IconvDecoder(const IconvDecoder &) = delete;
    IconvDecoder &operator=(const IconvDecoder &) = delete;

    void decode(std::string_view input, ByteSink &out) override
    {
        char *in = const_cast<char *>(input.data());
        std::size_t in_left = input.size();
        char target[output_chunk];
        while (in_left > 0) {
            char *t = target;
            std::size_t t_left = sizeof target;
            const std::size_t result = iconv(descriptor, &in, &in_left, &t, &t_left);
            const int error = result == std::size_t(-1) ? errno : 0;
            out.write(target, sizeof target - t_left);
            if (error == EILSEQ) {
                // glibc stops at the bad byte; replace it and resume after it.
                out.write(replacement_utf8, replacement_size);
                ++in;
                --in_left;
            } else if (error == EINVAL) {
                // An incomplete sequence at the end of the input.
                out.write(replacement_utf8, replacement_size);
                break;
            } else if (error != 0 && error != E2BIG) {
                throw DecodeError(std::strerror(error));
            }
        }
        char *t = target;
        std::size_t t_left = sizeof target;
        iconv(descriptor, nullptr, nullptr, &t, &t_left);
        out.write(target, sizeof target - t_left);
    }

private:
    iconv_t descriptor;
};

// UTF-16 and UTF-32 take their byte order from the mark, which is not text;
// without one they are big-endian, as the Unicode Standard says.
class UnicodeDecoder : public Decoder
{
public:
    explicit UnicodeDecoder(bool wide) : wide(wide) {}

    void decode(std::string_view input, ByteSink &out) override
    {
        const std::string_view le_mark = wide ? std::string_view("\xFF\xFE\0\0", 4) : "\xFF\xFE";
        const std::string_view be_mark = wide ? std::string_view("\0\0\xFE\xFF", 4) : "\xFE\xFF";
        const bool little = input.substr(0, le_mark.size()) == le_mark;
        const bool marked = little || input.substr(0, be_mark.size()) == be_mark;
        const char *name = wide ? (little ? "UTF-32LE" : "UTF-32BE") : (little ? "UTF-16LE" : "UTF-16BE");
        IcuDecoder(name).decode(input.substr(marked ? le_mark.size() : 0), out);
    }

private:
    bool wide;
};

enum class Library { Own, Icu, Iconv, IcuTable, IconvTable };

struct Mapping
{
    const char *name;       // as the detector reports it
    Library library;
    const char *converter;  // the library's name for the decoder
};

// Which decoder serves each name the detector reports, and why where it is not the obvious one.
// Single- and double-byte code pages are decoded through byte tables (fast, and
// each byte read on its own, so glibc's CP1255 and CP1258 cannot compose
// combining marks with the letter before). The single-byte tables come from
// glibc: it maps controls as themselves (ICU's PC code pages swap 0x1A, 0x1C
// and 0x7F) and leaves unassigned bytes unassigned (ICU fills them with C1
// controls or look-alikes).
const Mapping mappings[] = {
    {"ASCII", Library::Own, "UTF-8"},                      // a subset of UTF-8; stray high bytes become U+FFFD
    {"UTF-8", Library::Own, "UTF-8"},
    {"UTF-16", Library::Own, "UTF-16"},
    {"UTF-32", Library::Own, "UTF-32"},
    {"SHIFT_JIS", Library::IcuTable, "windows-31j"},       // Windows code page 932: NEC and IBM extension characters
    {"EUC-JP", Library::Own, "EUC-JP"},                    // the extensions of both code page 51932 and eucJP-ms
    {"ISO-2022-JP", Library::Own, "ISO-2022-JP"},          // code page 932's extensions, half-width katakana
    {"EUC-KR", Library::IconvTable, "UHC"},                // code page 949 is a superset, and what Windows writes
    {"UHC", Library::IconvTable, "UHC"},                   // glibc's has no private-use single bytes, unlike ICU's
    {"BIG5", Library::IconvTable, "CP950"},                // Big5 as Windows writes it, euro sign included
    {"EUC-TW", Library::Iconv, "EUC-TW"},                  // all seven CNS 11643 planes
    {"GB18030", Library::Icu, "gb18030"},
    {"HZ-GB-2312", Library::Icu, "HZ"},                    // glibc has no HZ
    {"ISO-2022-CN", Library::Iconv, "ISO-2022-CN-EXT"},    // a superset that also reads the SS2/SS3 planes
    {"ISO-2022-KR", Library::Icu, "ISO-2022-KR"},
    {"IBM852", Library::IconvTable, "IBM852"},
    {"IBM855", Library::IconvTable, "IBM855"},
    {"IBM866", Library::IconvTable, "IBM866"},
    {"ISO-8859-1", Library::IconvTable, "CP1252"},         // files so named carry Windows quotes and dashes in 0x80-0x9F
    {"ISO-8859-2", Library::IconvTable, "ISO-8859-2"},
    {"ISO-8859-3", Library::IconvTable, "ISO-8859-3"},
    {"ISO-8859-4", Library::IconvTable, "ISO-8859-4"},
    {"ISO-8859-5", Library::IconvTable, "ISO-8859-5"},
    {"ISO-8859-6", Library::IconvTable, "ISO-8859-6"},
    {"ISO-8859-7", Library::IconvTable, "ISO-8859-7"},
    {"ISO-8859-8", Library::IconvTable, "ISO-8859-8"},
    {"ISO-8859-9", Library::IconvTable, "CP1254"},         // as ISO-8859-1, for Turkish
    {"ISO-8859-10", Library::IconvTable, "ISO-8859-10"},
    {"ISO-8859-11", Library::IconvTable, "CP874"},         // as ISO-8859-1, for Thai
    {"ISO-8859-13", Library::IconvTable, "ISO-8859-13"},
    {"ISO-8859-15", Library::IconvTable, "ISO-8859-15"},
    {"ISO-8859-16", Library::IconvTable, "ISO-8859-16"},
    {"KOI8-R", Library::IconvTable, "KOI8-R"},
    {"MAC-CENTRALEUROPE", Library::IconvTable, "MAC-CENTRALEUROPE"},
    {"MAC-CYRILLIC", Library::IconvTable, "MAC-CYRILLIC"},
    {"TIS-620", Library::IconvTable, "CP874"},             // Thai with the Windows additions in 0x80-0x9F
    {"VISCII", Library::IconvTable, "VISCII"},             // ICU has no VISCII
    {"WINDOWS-1250", Library::IconvTable, "CP1250"},
    {"WINDOWS-1251", Library::IconvTable, "CP1251"},
    {"WINDOWS-1252", Library::IconvTable, "CP1252"},
    {"WINDOWS-1253", Library::IconvTable, "CP1253"},
    {"WINDOWS-1254", Library::IconvTable, "CP1254"},
    {"WINDOWS-1255", Library::IconvTable, "CP1255"},
    {"WINDOWS-1256", Library::IconvTable, "CP1256"},
    {"WINDOWS-1257", Library::IconvTable, "CP1257"},
    {"WINDOWS-1258", Library::IconvTable, "CP1258"},
};

std::unique_ptr<Decoder> make_own_decoder(const std::string &converter)
{
    if (converter == "UTF-16")
        return std::make_unique<UnicodeDecoder>(false);
    if (converter == "UTF-32")
        return std::make_unique<UnicodeDecoder>(true);
    if (converter == "EUC-JP")
        return make_euc_jp_decoder();
    if (converter == "ISO-2022-JP")
        return make_iso_2022_jp_decoder();
    return make_utf8_decoder();
}

} // namespace

std::unique_ptr<Decoder> make_decoder(const std::string &name)
{
    for (const Mapping &mapping : mappings) {
        if (name != mapping.name)
            continue;
        switch (mapping.library) {
        case Library::Own:
            return make_own_decoder(mapping.converter);
        case Library::Icu:
            return std::make_unique<IcuDecoder>(mapping.converter);
        case Library::Iconv:
            return std::make_unique<IconvDecoder>(mapping.converter);
        case Library::IcuTable:
            return make_icu_table_decoder(mapping.converter);
        case Library::IconvTable:
            return make_iconv_table_decoder(mapping.converter);
        }
    }
    // A name newer than this table: glibc knows most encodings by their usual names.
    return std::make_unique<IconvDecoder>(name.c_str());
}
