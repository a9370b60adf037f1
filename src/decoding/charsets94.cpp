#include "charsets94.h"
#include "converters.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using Codes = std::vector<char32_t>;   // 0 where the set has no character
using Table = std::vector<Utf8Bytes>;

// The character a converter reads for a cell, 0 for none.
using CellReader = std::function<char32_t(unsigned char row, unsigned char column)>;

char32_t character(const Reading &reading)
{
    return reading.kind == Reading::Character ? reading.character : 0;
}

Codes read_codes(const CellReader &read)
{
    Codes codes(charset94_cells);
    for (unsigned char row = 0x21; row <= 0x7E; ++row) {
        for (unsigned char column = 0x21; column <= 0x7E; ++column)
            codes[std::size_t(charset94_cell(row, column))] = read(row, column);
    }
    return codes;
}

Table as_utf8(const Codes &codes)
{
    Table table;
    for (const char32_t c : codes)
        table.push_back(utf8_bytes(c ? c : 0xFFFD));
    return table;
}

// A set as the EUC form of an encoding has it: the cell's bytes with their
// high bit set, after the prefix (0x8E and the plane, for EUC-TW's planes).
CellReader euc_cells(const char *encoding, std::string prefix)
{
    const Reader read = iconv_reader(encoding);
    return [read, prefix](unsigned char row, unsigned char column) {
        const std::string bytes = prefix + char(row | 0x80) + char(column | 0x80);
        return character(read(bytes.data(), bytes.size()));
    };
}

// glibc's GB2312 (EUC-CN) says which cells are assigned; GB18030, as its
// files decode, says as what.
const Codes &gb2312_codes()
{
    static const Codes codes = [] {
        const CellReader assigned = euc_cells("EUC-CN", "");
        const Reader gb18030 = icu_reader("gb18030");
        return read_codes([&](unsigned char row, unsigned char column) -> char32_t {
            const char bytes[] = {char(row | 0x80), char(column | 0x80)};
            return assigned(row, column) ? character(gb18030(bytes, 2)) : 0;
        });
    }();
    return codes;
}

// glibc has ISO-IR-165 only inside ISO-2022-CN-EXT. Where it has GB2312's
// character, it is GB2312's as gb2312() maps it.
Codes read_iso_ir_165()
{
    const Reader read = iconv_reader("ISO-2022-CN-EXT");
    const CellReader glibc_gb2312 = euc_cells("EUC-CN", "");
    const Codes &gb = gb2312_codes();
    return read_codes([&](unsigned char row, unsigned char column) -> char32_t {
        const char bytes[] = {'\x1b', '$', ')', 'E', '\x0e', char(row), char(column)};
        const char32_t c = character(read(bytes, sizeof bytes));
        return c && c == glibc_gb2312(row, column) ? gb[std::size_t(charset94_cell(row, column))] : c;
    });
}

std::array<Table, cns_11643_planes> read_cns_11643()
{
    std::array<Table, cns_11643_planes> planes;
    for (int plane = 1; plane <= cns_11643_planes; ++plane) {
        const std::string prefix = plane == 1 ? std::string() : std::string{'\x8e', char(0xA0 + plane)};
        planes[std::size_t(plane - 1)] = as_utf8(read_codes(euc_cells("EUC-TW", prefix)));
    }
    return planes;
}

} // namespace

Charset94 gb2312()
{
    static const Table table = as_utf8(gb2312_codes());
    return table.data();
}

Charset94 iso_ir_165()
{
    static const Table table = as_utf8(read_iso_ir_165());
    return table.data();
}

Charset94 cns_11643_plane(int plane)
{
    static const std::array<Table, cns_11643_planes> planes = read_cns_11643();
    return planes.at(std::size_t(plane - 1)).data();
}

Charset94 ks_x_1001()
{
    static const Table table = as_utf8(read_codes(euc_cells("EUC-KR", "")));
    return table.data();
}
