#include "converters.h"
#include "bytesink.h"
#include "utf8output.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The UTF-16 between ICU's two converters passes through a pivot buffer of the
// size ICU's own ucnv_convert() uses.
constexpr std::size_t pivot_size = 1024;

class DecodeError : public std::runtime_error
{
public:
    explicit DecodeError(const std::string &what)
        : std::runtime_error("decoding failed: " + what) {}
};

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

iconv_t open_iconv(const char *to, const char *from)
{
    const iconv_t descriptor = iconv_open(to, from);
    if (descriptor == iconv_t(-1))
        throw DecoderRefused(std::string("iconv has no converter ") + from);
    return descriptor;
}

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

void set_to_unicode_callback(UConverter *converter, UConverterToUCallback callback)
{
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter, callback, nullptr, nullptr, nullptr, &error);
    if (U_FAILURE(error))
        throw DecodeError(std::string("cannot set ICU's callback: ") + u_errorName(error));
}

class IcuDecoder : public Decoder
{
public:
    explicit IcuDecoder(const char *name)
        : source(open_converter(name))
        , utf8(open_converter("UTF-8"))
    {
        set_to_unicode_callback(source.get(), substitute_fffd);
    }

    void decode(std::string_view input, ByteSink &out) override
    {
        // ICU converts straight from the source to UTF-8 through the pivot.
        UChar pivot[pivot_size];
        UChar *pivot_source = pivot;
        UChar *pivot_target = pivot;
        char target[output_piece];
        const char *s = input.data();
        const char *const end = s + input.size();
        bool reset = true;
        do {
            const char *const piece_end = s + std::min<std::size_t>(std::size_t(end - s), icu_input_piece);
            const bool flush = piece_end == end;
            for (;;) {
                char *t = target;
                UErrorCode error = U_ZERO_ERROR;
                ucnv_convertEx(utf8.get(), source.get(), &t, target + sizeof target, &s, piece_end,
                               pivot, &pivot_source, &pivot_target, pivot + pivot_size, reset, flush, &error);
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
        : descriptor(open_iconv("UTF-8", name))
        , skipping(open_iconv("UTF-8//IGNORE", name))
    {
    }
    ~IconvDecoder() override
    {
        iconv_close(descriptor);
        iconv_close(skipping);
    }
    IconvDecoder(const IconvDecoder &) = delete;
    IconvDecoder &operator=(const IconvDecoder &) = delete;

    void decode(std::string_view input, ByteSink &out) override
    {
        char *in = const_cast<char *>(input.data());
        std::size_t in_left = input.size();
        char target[output_piece];
        const char *replaced_at = nullptr;   // where iconv stopped when the last U+FFFD was written
        while (in_left > 0) {
            char *t = target;
            std::size_t t_left = sizeof target;
            const std::size_t result = iconv(descriptor, &in, &in_left, &t, &t_left);
            const int error = result == std::size_t(-1) ? errno : 0;
            out.write(target, sizeof target - t_left);
            if (error == EILSEQ) {
                // glibc mostly stops at the bad sequence, but some converters
                // (ISO-2022-CN-EXT on a stray SO) consume it first. So each stop
                // gives one U+FFFD, and iconv resumes where it stopped; only when
                // it stops there again is the sequence in front of it stepped over.
                if (in == replaced_at) {
                    const std::size_t length = invalid_sequence_length(in, in_left);
                    in += length;
                    in_left -= length;
                } else {
                    out.write(replacement_utf8, replacement_size);
                    replaced_at = in;
                }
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
    iconv_t skipping;   // the same converter, stepping over what it cannot read

    // How many bytes the converter takes for the invalid sequence at in: the
    // fewest that it steps over whole, giving nothing. A sequence of a pair
    // table's width, an unassigned pair, is so stepped over whole, and the
    // characters after it keep their bytes. Where it cannot tell (in a shifted
    // state it does not know from the start), one byte.
    std::size_t invalid_sequence_length(char *in, std::size_t in_left) const
    {
        constexpr std::size_t longest = 8;
        for (std::size_t length = 1; length <= std::min(in_left, longest); ++length) {
            char *probe = in;
            std::size_t probe_left = length;
            char target[4 * longest];
            char *t = target;
            std::size_t t_left = sizeof target;
            iconv(skipping, nullptr, nullptr, nullptr, nullptr);
            iconv(skipping, &probe, &probe_left, &t, &t_left);
            if (probe_left == 0)
                return t_left == sizeof target ? length : 1;
        }
        return 1;
    }
};

} // namespace

std::unique_ptr<Decoder> make_icu_decoder(const char *name)
{
    return std::make_unique<IcuDecoder>(name);
}

std::unique_ptr<Decoder> make_iconv_decoder(const char *name)
{
    return std::make_unique<IconvDecoder>(name);
}

Reader icu_reader(const char *name)
{
    std::shared_ptr<UConverter> converter = open_converter(name);
    set_to_unicode_callback(converter.get(), UCNV_TO_U_CALLBACK_STOP);
    return [converter](const char *bytes, std::size_t size) -> Reading {
        UChar units[4];
        UErrorCode error = U_ZERO_ERROR;
        ucnv_reset(converter.get());
        const int32_t n = ucnv_toUChars(converter.get(), units, 4, bytes, int32_t(size), &error);
        if (error == U_TRUNCATED_CHAR_FOUND)
            return {Reading::Incomplete, 0};
        if (U_FAILURE(error) || n < 1 || n > 2)
            return {Reading::Invalid, 0};
        if (n == 1)
            return {Reading::Character, units[0]};
        if (U16_IS_LEAD(units[0]) && U16_IS_TRAIL(units[1]))
            return {Reading::Character, char32_t(U16_GET_SUPPLEMENTARY(units[0], units[1]))};
        return {Reading::Invalid, 0};
    };
}

Reader iconv_reader(const char *name)
{
    std::shared_ptr<void> descriptor(open_iconv("WCHAR_T", name), iconv_close);
    return [descriptor](const char *bytes, std::size_t size) -> Reading {
        const iconv_t cd = descriptor.get();
        wchar_t decoded[4];
        char *in = const_cast<char *>(bytes);
        char *out = reinterpret_cast<char *>(decoded);
        std::size_t out_left = sizeof decoded;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &size, &out, &out_left) == std::size_t(-1))
            return {errno == EINVAL ? Reading::Incomplete : Reading::Invalid, 0};
        // Flushes a letter that glibc holds back in case a combining mark follows.
        if (iconv(cd, nullptr, nullptr, &out, &out_left) == std::size_t(-1)
            || sizeof decoded - out_left != sizeof(wchar_t))
            return {Reading::Invalid, 0};
        return {Reading::Character, char32_t(decoded[0])};
    };
}
