#include "iso2022.h"
#include "charsets94.h"
#include "fastpaths.h"
#include "utf8output.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

// Both encodings are 7-bit: ASCII, until SO shifts in the double-byte set
// designated to G1 and SI shifts back. ISO-2022-CN also calls in the sets
// designated to G2 and G3 for one character with SS2 (ESC N) and SS3 (ESC O).
// Every line begins in ASCII; a designation takes effect at once, even while
// shifted in. What real files get wrong and no conforming text contradicts is
// read as meant: designations kept from one line to the next, SS2 with no
// designation (G2 can only hold CNS 11643 plane 2), SO with no ISO-2022-KR
// header (its G1 can only hold KS X 1001), other escape sequences kept as
// they are.
//
// A well-formed code the set has no character for (a pair, or a single shift
// and a pair) is one U+FFFD; a byte that breaks a sequence starts anew, so
// that no character, ASCII byte or line break after it is lost.

namespace {

constexpr unsigned char esc = 0x1B;
constexpr unsigned char shift_out = 0x0E;
constexpr unsigned char shift_in = 0x0F;

bool in_set(unsigned char byte)
{
    return in_range(byte, 0x21, 0x7E);
}

// ASCII that no shift or escape interrupts.
bool is_plain_ascii(unsigned char byte)
{
    return byte < 0x80 && byte != esc && byte != shift_out && byte != shift_in;
}

using CharsetGetter = Charset94 (*)();

struct Designation
{
    std::string_view bytes;   // after the ESC
    int set;                  // G1, G2 or G3
    CharsetGetter charset;
};

struct Variant
{
    std::vector<Designation> designations;
    std::array<CharsetGetter, 4> initial;   // each G set's before any designation, or none
    bool single_shifts;
};

Charset94 cns_plane_1() { return cns_11643_plane(1); }
Charset94 cns_plane_2() { return cns_11643_plane(2); }
Charset94 cns_plane_3() { return cns_11643_plane(3); }
Charset94 cns_plane_4() { return cns_11643_plane(4); }
Charset94 cns_plane_5() { return cns_11643_plane(5); }
Charset94 cns_plane_6() { return cns_11643_plane(6); }
Charset94 cns_plane_7() { return cns_11643_plane(7); }

// clang-format off
const Variant iso_2022_cn{
    {{"$)A", 1, gb2312}, {"$)G", 1, cns_plane_1}, {"$)E", 1, iso_ir_165}, {"$*H", 2, cns_plane_2},
     {"$+I", 3, cns_plane_3}, {"$+J", 3, cns_plane_4}, {"$+K", 3, cns_plane_5}, {"$+L", 3, cns_plane_6},
     {"$+M", 3, cns_plane_7}},
    {nullptr, nullptr, cns_plane_2, nullptr},
    true,
};
// clang-format on

const Variant iso_2022_kr{
    {{"$)C", 1, ks_x_1001}},
    {nullptr, ks_x_1001, nullptr, nullptr},
    false,
};

class Iso2022Decoder : public Decoder
{
public:
    explicit Iso2022Decoder(const Variant &chosen)
        : variant(chosen) {}

    void decode(std::string_view input, ByteSink &sink) override
    {
        std::array<Charset94, 4> sets = {};
        for (std::size_t g = 1; g < sets.size(); ++g)
            sets[g] = variant.initial[g] ? variant.initial[g]() : nullptr;
        const Utf8Bytes fffd = utf8_bytes(0xFFFD);
        bool shifted = false;
        decode_bytes(input, sink, [&](Utf8Output &out, char *t, const unsigned char *&p, const unsigned char *end) {
            if (!shifted) {
                // The few bytes between two shifts (a space, a mark) are written
                // here, as a call and a block copy would cost more; a longer run
                // is copied in blocks.
                const unsigned char *const short_end = p + std::min(end - p, std::ptrdiff_t(out.room(t)));
                const unsigned char *const start = p;
                while (p < short_end && p - start < 8 && is_plain_ascii(*p))
                    *t++ = char(*p++);
                if (p - start == 8) {
                    const unsigned char *const run_end = unshifted_ascii_run_end(p, end);
                    t = out.copy_run(t, p, run_end);
                    p = run_end;
                }
                if (p != start)
                    return t;
            } else {
                // Most of the text: pairs one after the other, with nothing else to look for.
                const Charset94 g1 = sets[1];
                while (end - p >= 2 && in_set(p[0]) && in_set(p[1])) {
                    t = out.make_room(copy(t, g1[charset94_cell(p[0], p[1])]));
                    p += 2;
                }
                if (p == end)
                    return t;
            }
            const unsigned char byte = *p++;
            if (byte == esc) {
                p = escape_sequence(p, end, sets, t);
            } else if (byte == shift_out) {
                if (sets[1])
                    shifted = true;
                else
                    t = copy(t, fffd);
            } else if (byte == shift_in) {
                shifted = false;
            } else if (byte == '\n' || byte == '\r') {
                *t++ = char(byte);
                shifted = false;
            } else if (byte <= 0x20 || byte == 0x7F) {
                *t++ = char(byte);
            } else if (byte >= 0x80 || shifted) {
                // An 8-bit byte, or half a pair.
                t = copy(t, fffd);
            } else {
                *t++ = char(byte);
            }
            return t;
        });
    }

private:
    const Variant &variant;

    // After an ESC at p - 1: switches a set or decodes a single-shifted code,
    // and returns where the text goes on.
    const unsigned char *escape_sequence(const unsigned char *p, const unsigned char *end,
                                         std::array<Charset94, 4> &sets, char *&t) const
    {
        const std::string_view rest(reinterpret_cast<const char *>(p), std::size_t(end - p));
        for (const Designation &designation : variant.designations) {
            if (rest.substr(0, designation.bytes.size()) == designation.bytes) {
                sets[std::size_t(designation.set)] = designation.charset();
                return p + designation.bytes.size();
            }
        }
        const int single = !variant.single_shifts || p == end ? 0 : *p == 'N' ? 2
                                                                : *p == 'O'   ? 3
                                                                              : 0;
        if (single == 0) {
            // Some other escape sequence, left for whatever shows the text to
            // read, as glibc's decoders leave it.
            *t++ = char(esc);
            return p;
        }
        if (end - p >= 3 && in_set(p[1]) && in_set(p[2])) {
            const Charset94 set = sets[std::size_t(single)];
            t = set ? copy(t, set[charset94_cell(p[1], p[2])]) : t + put_utf8(0xFFFD, t);
            return p + 3;
        }
        // The single shift and as much of a pair as there is: one U+FFFD.
        t += put_utf8(0xFFFD, t);
        return p + 1 + (end - p >= 2 && in_set(p[1]) ? 1 : 0);
    }
};

} // namespace

std::unique_ptr<Decoder> make_iso_2022_cn_decoder()
{
    return std::make_unique<Iso2022Decoder>(iso_2022_cn);
}

std::unique_ptr<Decoder> make_iso_2022_kr_decoder()
{
    return std::make_unique<Iso2022Decoder>(iso_2022_kr);
}
