#include "hz.h"
#include "charsets94.h"
#include "fastpaths.h"
#include "utf8output.h"

#include <algorithm>
#include <cstring>

// HZ is ASCII, where "~~" is a tilde, "~" and a line break is nothing (it
// wraps a long line) and "~{" shifts into GB mode: GB2312 pairs of 7-bit
// bytes, until "~}". As the RFC asks, a line break changes no mode. The
// escapes of ASCII mode mean the same in GB mode, where some writers put them
// and no pair can start with "~".
//
// A pair of bytes 0x21-0x7D and 0x21-0x7E that GB2312 has no character for is
// one U+FFFD; any other byte that breaks the form is one U+FFFD and the text
// starts anew after it, so that no character, ASCII byte or line break is
// lost. Where a byte and "~}" follow one another in GB mode, the byte is the
// odd one and "~}" ends the mode: no conforming text has a pair ending in "~"
// followed by "}".

namespace {

// HZ is all ASCII, so the run is looked for in windows that double as it
// goes on: the work stays in proportion to the run, however far the next
// tilde or 8-bit byte lies.
const unsigned char *tilde_free_ascii_run_end(const unsigned char *p, const unsigned char *end)
{
    std::size_t window = 64;
    while (p < end) {
        const unsigned char *const limit = p + std::min(window, std::size_t(end - p));
        const unsigned char *const run_end = ascii_run_end(p, limit);
        if (const void *const tilde = std::memchr(p, '~', std::size_t(run_end - p)))
            return static_cast<const unsigned char *>(tilde);
        if (run_end != limit)
            return run_end;
        p = limit;
        window *= 2;
    }
    return end;
}

class HzDecoder : public Decoder
{
public:
    void decode(std::string_view input, ByteSink &sink) override
    {
        const Charset94 gb = gb2312();
        const Utf8Bytes fffd = utf8_bytes(0xFFFD);
        bool gb_mode = false;
        decode_bytes(input, sink, [&](Utf8Output &out, char *t, const unsigned char *&p, const unsigned char *end) {
            if (!gb_mode) {
                const unsigned char *const run_end = tilde_free_ascii_run_end(p, end);
                if (run_end != p) {
                    t = out.copy_run(t, p, run_end);
                    p = run_end;
                    return t;
                }
            } else {
                while (end - p >= 2 && in_range(p[0], 0x21, 0x7D) && in_range(p[1], 0x21, 0x7E)
                       && !(p[1] == '~' && end - p >= 3 && p[2] == '}')) {
                    t = out.make_room(copy(t, gb[charset94_cell(p[0], p[1])]));
                    p += 2;
                }
                if (p == end)
                    return t;
            }
            const unsigned char byte = *p++;
            const unsigned char next = p < end ? *p : 0;
            if (byte == '~' && (next == '{' || next == '\n' || (next == '}' && gb_mode))) {
                gb_mode = next == '{' || (next == '\n' && gb_mode);
                ++p;
            } else if (byte == '~' && next == '~') {
                *t++ = '~';
                ++p;
            } else if (byte == '~' || byte >= 0x80 || (gb_mode && byte > 0x20 && byte < 0x7F)) {
                t = copy(t, fffd);
            } else {
                *t++ = char(byte);
            }
            return t;
        });
    }
};

} // namespace

std::unique_ptr<Decoder> make_hz_decoder()
{
    return std::make_unique<HzDecoder>();
}
