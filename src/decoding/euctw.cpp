#include "euctw.h"
#include "charsets94.h"
#include "fastpaths.h"
#include "utf8output.h"

#include <array>

// ASCII, plane 1 as pairs of bytes 0xA1-0xFE, and 0x8E, a plane byte
// 0xA1-0xB0 (planes 1 to 16) and such a pair. A well-formed code the plane
// has no character for is one U+FFFD; so is the
// longest beginning of a code that the next byte breaks, which then starts
// anew, so that no character or ASCII byte after it is lost.

namespace {

constexpr unsigned char single_shift_2 = 0x8E;

bool in_pair(unsigned char byte)
{
    return in_range(byte, 0xA1, 0xFE);
}

class EucTwDecoder : public Decoder
{
public:
    void decode(std::string_view input, ByteSink &sink) override
    {
        std::array<Charset94, cns_11643_planes + 1> plane = {};
        for (int n = 1; n <= cns_11643_planes; ++n)
            plane[std::size_t(n)] = cns_11643_plane(n);
        const Utf8Bytes fffd = utf8_bytes(0xFFFD);
        decode_bytes(input, sink, [&](Utf8Output &out, char *t, const unsigned char *&p, const unsigned char *end) {
            const unsigned char lead = *p;
            if (lead < 0x80)
                return copy_ascii(out, t, p, end);
            const std::ptrdiff_t left = end - p;
            if (in_pair(lead) && left >= 2 && in_pair(p[1])) {
                t = copy(t, plane[1][charset94_cell(lead & 0x7F, p[1] & 0x7F)]);
                p += 2;
            } else if (lead == single_shift_2 && left >= 4 && in_range(p[1], 0xA1, 0xB0) && in_pair(p[2])
                       && in_pair(p[3])) {
                const int n = p[1] - 0xA0;
                t = copy(t, plane[std::size_t(n)][charset94_cell(p[2] & 0x7F, p[3] & 0x7F)]);
                p += 4;
            } else {
                p += lead != single_shift_2 || left < 2 || !in_range(p[1], 0xA1, 0xB0) ? 1
                     : left < 3 || !in_pair(p[2])                                      ? 2
                                                                                       : 3;
                t = copy(t, fffd);
            }
            return t;
        });
    }
};

} // namespace

std::unique_ptr<Decoder> make_euc_tw_decoder()
{
    return std::make_unique<EucTwDecoder>();
}
