#include "bytetable.h"
#include "converters.h"
#include "fastpaths.h"
#include "utf8output.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

struct Utf8Character
{
    Utf8Bytes text;
    unsigned char consumed; // input bytes this entry stands for; 0 marks a lead byte
};

// The consumed count of a pair that starts a longer sequence.
constexpr unsigned char starts_longer = 0xFF;

Utf8Character encode(char32_t c, unsigned char consumed)
{
    return {utf8_bytes(c), consumed};
}

Utf8Character replacement(unsigned char consumed)
{
    return encode(0xFFFD, consumed);
}

using Row = std::array<Utf8Character, 256>;

// single[b] decodes byte b, or marks it as a lead byte; rows[lead][trail] then
// decodes the pair. An unmapped pair is replaced whole when its second byte
// could be a trail byte and is no ASCII, and otherwise only its lead, so that
// an ASCII character after a stray lead byte survives, as the WHATWG Encoding
// Standard has it.
struct ByteTable
{
    Row single;
    std::map<int, Row> rows;
    // rows by lead byte, so that a decoder made for each small file need not look them up
    std::array<const Utf8Character *, 256> pair_rows = {};
    // ASCII decodes as itself (not so in VISCII, which has letters in C0), so runs of it can be copied.
    bool ascii_as_is = true;
    LongSequenceReader longer;

    ByteTable(const Reader &read, LongSequenceReader read_longer)
        : longer(read_longer)
    {
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const Reading r = read(&byte, 1);
            single[std::size_t(b)] = r.kind == Reading::Character    ? encode(r.character, 1)
                                     : r.kind == Reading::Incomplete ? Utf8Character{}
                                                                     : replacement(1);
            const Utf8Character &c = single[std::size_t(b)];
            if (b < 0x80 && !(c.consumed == 1 && c.text.size == 1 && c.text.bytes[0] == byte))
                ascii_as_is = false;
        }
        std::array<bool, 256> trail = {};
        for (int lead = 0; lead < 256; ++lead) {
            if (single[std::size_t(lead)].consumed != 0)
                continue;
            Row &row = rows[lead];
            for (int t = 0; t < 256; ++t) {
                const char pair[] = {char(lead), char(t)};
                const Reading r = read(pair, 2);
                if (r.kind == Reading::Character) {
                    row[std::size_t(t)] = encode(r.character, 2);
                    trail[std::size_t(t)] = true;
                } else if (r.kind == Reading::Incomplete && read_longer) {
                    row[std::size_t(t)] = {{}, starts_longer};
                } else {
                    row[std::size_t(t)] = {};
                }
            }
        }
        for (auto &entry : rows) {
            for (int t = 0; t < 256; ++t) {
                Utf8Character &c = entry.second[std::size_t(t)];
                if (c.consumed == 0)
                    c = replacement(trail[std::size_t(t)] && t >= 0x80 ? 2 : 1);
            }
            pair_rows[std::size_t(entry.first)] = entry.second.data();
        }
    }
};

class TableDecoder : public Decoder
{
public:
    explicit TableDecoder(const ByteTable &byte_table)
        : table(byte_table) {}

    void decode(std::string_view input, ByteSink &out) override
    {
        static const Utf8Character truncated = replacement(1);
        // Local pointers: writes through char* could alias the tables, so members would be reloaded per byte.
        const Utf8Character *const single = table.single.data();
        const Utf8Character *const *const pair_rows = table.pair_rows.data();
        const bool ascii_as_is = table.ascii_as_is;
        const LongSequenceReader longer = table.longer;
        Utf8Output output(out);
        char *t = output.start();
        auto p = reinterpret_cast<const unsigned char *>(input.data());
        const auto end = p + input.size();
        while (p < end) {
            if (*p < 0x80 && ascii_as_is) {
                t = copy_ascii(output, t, p, end);
                continue;
            }
            // The step is taken from branches rather than from the entry, so that
            // the next byte's load need not wait for this one's.
            const Utf8Character *c = &single[*p];
            if (c->consumed != 0) {
                ++p;
            } else if (p + 1 == end) {
                c = &truncated;
                ++p;
            } else {
                c = &pair_rows[p[0]][p[1]];
                if (__builtin_expect(c->consumed == 2, 1)) {
                    p += 2;
                } else if (c->consumed == starts_longer) {
                    const LongSequence sequence = longer(p, end);
                    p += sequence.length;
                    t = output.make_room(t + put_utf8(sequence.character, t));
                    continue;
                } else {
                    ++p;
                }
            }
            std::memcpy(t, c->text.bytes, 4);
            t = output.make_room(t + c->text.size);
        }
        output.finish(t);
    }

private:
    const ByteTable &table;
};

// Controls stay themselves, as Windows and glibc keep them: ICU's code pages
// for the IBM PC swap 0x1A, 0x1C and 0x7F, which would turn the DOS
// end-of-file mark 0x1A into U+001C.
Reader keeping_controls(Reader read)
{
    return [read](const char *bytes, std::size_t size) -> Reading {
        const auto byte = static_cast<unsigned char>(bytes[0]);
        if (size == 1 && (byte < 0x20 || byte == 0x7F))
            return {Reading::Character, byte};
        return read(bytes, size);
    };
}

} // namespace

std::unique_ptr<Decoder> make_table_decoder(const std::string &key, const std::function<Reader()> &open,
                                            LongSequenceReader longer)
{
    // Tables are read once and kept: a run over thousands of small files must not rebuild them.
    // What they hold is the same for every caller; a caller on another thread waits for the one reading.
    static std::mutex reading;
    static std::map<std::string, std::unique_ptr<const ByteTable>> tables;
    const std::lock_guard<std::mutex> lock(reading);
    std::unique_ptr<const ByteTable> &table = tables[key];
    if (!table)
        table = std::make_unique<const ByteTable>(open(), longer);
    return std::make_unique<TableDecoder>(*table);
}

std::unique_ptr<Decoder> make_icu_table_decoder(const char *name)
{
    return make_table_decoder(std::string("icu:") + name, [name] { return keeping_controls(icu_reader(name)); }, nullptr);
}

std::unique_ptr<Decoder> make_iconv_table_decoder(const char *name)
{
    return make_table_decoder(std::string("iconv:") + name, [name] { return iconv_reader(name); }, nullptr);
}
