#include "utf16.h"
#include "bytesink.h"
#include "converters.h"
#include "fastpaths.h"
#include "utf8output.h"

namespace {

// UTF-16 and UTF-32 take their byte order from the mark, which is not text;
// without one they are big-endian, as the Unicode Standard says. Named with
// their order, they have none.
struct Marks
{
    std::string_view little;
    std::string_view big;
};

const Marks utf16_marks{"\xFF\xFE", "\xFE\xFF"};
const Marks utf32_marks{std::string_view("\xFF\xFE\0\0", 4), std::string_view("\0\0\xFE\xFF", 4)};

// Whether the input is little-endian, and its text: after the mark where the
// order is the mark's to give.
std::pair<bool, std::string_view> byte_order(std::string_view input, const Marks &marks, ByteOrder order)
{
    if (order != ByteOrder::marked)
        return {order == ByteOrder::little, input};
    if (input.substr(0, marks.little.size()) == marks.little)
        return {true, input.substr(marks.little.size())};
    if (input.substr(0, marks.big.size()) == marks.big)
        return {false, input.substr(marks.big.size())};
    return {false, input};
}

template <bool little>
unsigned unit_at(const unsigned char *p)
{
    return little ? unsigned(p[0]) | unsigned(p[1]) << 8 : unsigned(p[0]) << 8 | unsigned(p[1]);
}

// From byte pairs straight to UTF-8, in one pass. A surrogate without its
// partner is one U+FFFD, as is an odd byte at the end (with a high surrogate
// before it).
template <bool little>
void decode_utf16(const unsigned char *p, const unsigned char *const end, ByteSink &sink)
{
    Utf8Output out(sink);
    char *t = out.start();
    while (end - p >= 2) {
        const unsigned u = unit_at<little>(p);
        p += 2;
        if (u < 0x80) {
            // A lone space or newline is written here; a longer run many units at a time.
            *t++ = char(u);
            if (end - p >= 2 && unit_at<little>(p) < 0x80) {
                const std::size_t packed = pack_ascii_utf16(p, end, little, t, out.room(t));
                t += packed;
                p += 2 * packed;
            }
        } else if (u < 0x800) {
            t[0] = char(0xC0 | u >> 6);
            t[1] = char(0x80 | (u & 0x3F));
            t += 2;
        } else if ((u & 0xF800) != 0xD800) {
            t[0] = char(0xE0 | u >> 12);
            t[1] = char(0x80 | (u >> 6 & 0x3F));
            t[2] = char(0x80 | (u & 0x3F));
            t += 3;
        } else if (u < 0xDC00 && end - p >= 2 && (unit_at<little>(p) & 0xFC00) == 0xDC00) {
            t += put_utf8(0x10000 + ((u - 0xD800) << 10 | (unit_at<little>(p) - 0xDC00)), t);
            p += 2;
        } else {
            if (u < 0xDC00 && end - p == 1)
                ++p;
            t += put_utf8(0xFFFD, t);
        }
        t = out.make_room(t);
    }
    if (p != end)
        t += put_utf8(0xFFFD, t);
    out.finish(t);
}

class Utf16Decoder : public Decoder
{
public:
    explicit Utf16Decoder(ByteOrder given)
        : order(given) {}

    void decode(std::string_view input, ByteSink &out) override
    {
        const auto [little, text] = byte_order(input, utf16_marks, order);
        const auto p = reinterpret_cast<const unsigned char *>(text.data());
        if (little)
            decode_utf16<true>(p, p + text.size(), out);
        else
            decode_utf16<false>(p, p + text.size(), out);
    }

private:
    ByteOrder order;
};

class Utf32Decoder : public Decoder
{
public:
    explicit Utf32Decoder(ByteOrder given)
        : order(given) {}

    void decode(std::string_view input, ByteSink &out) override
    {
        const auto [little, text] = byte_order(input, utf32_marks, order);
        make_icu_decoder(little ? "UTF-32LE" : "UTF-32BE")->decode(text, out);
    }

private:
    ByteOrder order;
};

} // namespace

std::unique_ptr<Decoder> make_utf16_decoder(ByteOrder order)
{
    return std::make_unique<Utf16Decoder>(order);
}

std::unique_ptr<Decoder> make_utf32_decoder(ByteOrder order)
{
    return std::make_unique<Utf32Decoder>(order);
}
