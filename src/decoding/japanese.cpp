#include "japanese.h"
#include "converters.h"
#include "fastpaths.h"
#include "jis.h"

#include <array>
#include <vector>

// EUC-JP and ISO-2022-JP share the 94x94 JIS code tables, so both decode here
// through one pair of tables, built once from the system's converters:
//  - JIS X 0208 as Windows extends it (code page 932: NEC row 13 and the
//    NEC-selected IBM rows 89-92), which is what Windows and most Japanese
//    mail programs write, with eucJP-ms filling the rows code page 932 leaves
//    empty;
//  - JIS X 0212 as eucJP-ms has it, which also holds the IBM extensions that
//    Unix tools write as 0x8F 0xF3.. and 0x8F 0xF4...

namespace {

using Table = std::vector<Utf8Bytes>;   // U+FFFD where nothing is mapped

char32_t character(const Reading &reading)
{
    return reading.kind == Reading::Character ? reading.character : 0;
}

Utf8Bytes mapped(char32_t c)
{
    return utf8_bytes(c ? c : 0xFFFD);
}

struct JisTables
{
    Table jis0208 = Table(charset94_cells);
    Table jis0212 = Table(charset94_cells);

    JisTables()
    {
        const Reader cp932 = icu_reader("windows-31j");
        const Reader eucjp_ms = iconv_reader("EUC-JP-MS");
        for (int row = 0x21; row <= 0x7E; ++row) {
            for (int col = 0x21; col <= 0x7E; ++col) {
                const std::array<char, 2> sjis = shift_jis_bytes(row, col);
                const char euc[] = {char(row | 0x80), char(col | 0x80)};
                const char euc0212[] = {char(0x8F), char(row | 0x80), char(col | 0x80)};
                const char32_t c = character(cp932(sjis.data(), 2));
                jis0208[std::size_t(charset94_cell(row, col))] = mapped(c ? c : character(eucjp_ms(euc, 2)));
                jis0212[std::size_t(charset94_cell(row, col))] = mapped(character(eucjp_ms(euc0212, 3)));
            }
        }
    }
};

const JisTables &tables()
{
    static const JisTables built;
    return built;
}

constexpr char32_t halfwidth_katakana_base = 0xFF61;   // U+FF61 is 0xA1 in JIS X 0201

class EucJpDecoder : public Decoder
{
public:
    void decode(std::string_view input, ByteSink &sink) override
    {
        // Local pointers: writes through char* could alias the tables, so they would be reloaded per character.
        const Utf8Bytes *const jis0208 = tables().jis0208.data();
        const Utf8Bytes *const jis0212 = tables().jis0212.data();
        const Utf8Bytes fffd = utf8_bytes(0xFFFD);
        decode_bytes(input, sink, [&](Utf8Output &out, char *t, const unsigned char *&p, const unsigned char *end) {
            const unsigned char lead = *p;
            if (lead < 0x80)
                return copy_ascii(out, t, p, end);
            const JisCharacter c = euc_jp_character(p, end);
            switch (c.shape) {
            case JisShape::Jis0208:
                t = copy(t, jis0208[charset94_cell(lead & 0x7F, p[1] & 0x7F)]);
                break;
            case JisShape::HalfwidthKatakana:
                t += put_utf8(halfwidth_katakana_base + (p[1] - 0xA1), t);
                break;
            case JisShape::Jis0212:
                t = copy(t, jis0212[charset94_cell(p[1] & 0x7F, p[2] & 0x7F)]);
                break;
            case JisShape::None:
                // An ill-formed sequence becomes one U+FFFD; the byte that breaks it starts anew.
                p += lead == 0x8F && p + 1 < end && in_range(p[1], 0xA1, 0xFE) ? 2 : 1;
                return copy(t, fffd);
            }
            p += c.size;
            return t;
        });
    }
};

class Iso2022JpDecoder : public Decoder
{
public:
    void decode(std::string_view input, ByteSink &sink) override
    {
        // Local pointers, as in the EUC-JP decoder.
        const Utf8Bytes *const jis0208 = tables().jis0208.data();
        const Utf8Bytes *const jis0212 = tables().jis0212.data();
        JisSet set = JisSet::Ascii;
        bool shifted = false;   // SO ... SI: half-width katakana, as code page 50222 writes
        decode_bytes(input, sink, [&](Utf8Output &out, char *t, const unsigned char *&p, const unsigned char *end) {
            if (set == JisSet::Ascii && !shifted && *p < 0x80) {
                const unsigned char *const run_end = unshifted_ascii_run_end(p, end);
                if (run_end != p) {
                    t = out.copy_run(t, p, run_end);
                    p = run_end;
                    return t;
                }
            }
            if (set == JisSet::Jis0208 && !shifted) {
                // Most of the text: pairs one after the other, with nothing else to look for.
                while (end - p >= 2 && in_range(p[0], 0x21, 0x7E) && in_range(p[1], 0x21, 0x7E)) {
                    t = out.make_room(copy(t, jis0208[charset94_cell(p[0], p[1])]));
                    p += 2;
                }
                if (p == end)
                    return t;
            }
            const unsigned char byte = *p++;
            if (byte == 0x1B) {
                const std::size_t length = iso_2022_jp_escape(p, end, set);
                if (length == 0)
                    t += put_utf8(0xFFFD, t);
                p += length;
                shifted = false;
            } else if (byte == 0x0E) {
                shifted = true;
            } else if (byte == 0x0F) {
                shifted = false;
            } else if (byte <= 0x20 || byte == 0x7F) {
                *t++ = char(byte);
            } else if (byte >= 0x80) {
                // Eight-bit half-width katakana, as some programs mix in.
                t += put_utf8(in_range(byte, 0xA1, 0xDF) ? halfwidth_katakana_base + (byte - 0xA1) : 0xFFFD, t);
            } else if (shifted || set == JisSet::Katakana) {
                t += put_utf8(byte <= 0x5F ? halfwidth_katakana_base + (byte - 0x21) : 0xFFFD, t);
            } else if (set == JisSet::Jis0208 || set == JisSet::Jis0212) {
                if (p < end && in_range(*p, 0x21, 0x7E)) {
                    t = copy(t, (set == JisSet::Jis0208 ? jis0208 : jis0212)[charset94_cell(byte, *p)]);
                    ++p;
                } else {
                    t += put_utf8(0xFFFD, t);
                }
            } else if (set == JisSet::Roman && (byte == 0x5C || byte == 0x7E)) {
                t += put_utf8(byte == 0x5C ? 0x00A5 : 0x203E, t);   // JIS X 0201 yen sign and overline
            } else {
                *t++ = char(byte);
            }
            return t;
        });
    }
};

} // namespace

std::unique_ptr<Decoder> make_euc_jp_decoder()
{
    return std::make_unique<EucJpDecoder>();
}

std::unique_ptr<Decoder> make_iso_2022_jp_decoder()
{
    return std::make_unique<Iso2022JpDecoder>();
}
