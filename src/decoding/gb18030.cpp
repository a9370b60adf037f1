#include "gb18030.h"
#include "bytetable.h"
#include "cells94.h"
#include "converters.h"

#include <array>
#include <cstdint>
#include <vector>

// GB18030 has one- and two-byte codes as GBK has them, which the pair table
// decodes, and four-byte codes (the second byte a digit) for every other code
// point: those of the BMP through a table, the others in one linear run.
//
// The mapping is the 2022 edition's on every system: ICU before 73 has the
// 2005 edition (and for 0xA8BC the 2000 edition's), ICU 73 and later the 2022
// edition, so the codes the editions map differently are set here.

namespace {

// Two-byte codes the 2022 edition took out of private use (U+E78D.., U+E81E..),
// and 0xA8BC, which the 2000 edition mapped to U+E7C7. 0xA3A0, private use in
// every edition (U+E5E5), is the ideographic space, as the WHATWG Encoding
// Standard and ICU 73 and later decode it: the files that carry it meant one.
// clang-format off
constexpr std::pair<std::uint16_t, char32_t> two_byte_2022[] = {
    {0xA6D9, 0xFE10}, {0xA6DA, 0xFE12}, {0xA6DB, 0xFE11}, {0xA6DC, 0xFE13}, {0xA6DD, 0xFE14},
    {0xA6DE, 0xFE15}, {0xA6DF, 0xFE16}, {0xA6EC, 0xFE17}, {0xA6ED, 0xFE18}, {0xA6F3, 0xFE19},
    {0xFE59, 0x9FB4}, {0xFE61, 0x9FB5}, {0xFE66, 0x9FB6}, {0xFE67, 0x9FB7}, {0xFE6D, 0x9FB8},
    {0xFE7E, 0x9FB9}, {0xFE90, 0x9FBA}, {0xFEA0, 0x9FBB},
    {0xA8BC, 0x1E3F}, {0xA3A0, 0x3000},
};

// The four-byte codes of those characters, which the 2022 edition gave the
// private-use code points in exchange, and the one of U+E7C7.
constexpr std::pair<std::uint32_t, char32_t> four_byte_2022[] = {
    {0x84318236, 0xE78D}, {0x84318237, 0xE78F}, {0x84318238, 0xE78E}, {0x84318239, 0xE790},
    {0x84318330, 0xE791}, {0x84318331, 0xE792}, {0x84318332, 0xE793}, {0x84318333, 0xE794},
    {0x84318334, 0xE795}, {0x84318335, 0xE796},
    {0x82359037, 0xE81E}, {0x82359038, 0xE826}, {0x82359039, 0xE82B}, {0x82359130, 0xE82C},
    {0x82359131, 0xE832}, {0x82359132, 0xE843}, {0x82359133, 0xE854}, {0x82359134, 0xE864},
    {0x8135F437, 0xE7C7},
};
// clang-format on

// A four-byte code's place in the order of all of them, from 0x81308130 on.
std::uint32_t linear(const unsigned char *p)
{
    return ((std::uint32_t(p[0] - 0x81) * 10 + std::uint32_t(p[1] - 0x30)) * 126 + std::uint32_t(p[2] - 0x81)) * 10
           + std::uint32_t(p[3] - 0x30);
}

std::array<unsigned char, 4> code_bytes(std::uint32_t code)
{
    return {static_cast<unsigned char>(code >> 24), static_cast<unsigned char>(code >> 16),
            static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
}

// The BMP's four-byte codes run from 0x81308130 to 0x8431A439; the other
// planes' from 0x90308130 (U+10000) to 0xE3329A35 (U+10FFFF), in order.
constexpr std::uint32_t bmp_codes = 39420;
constexpr std::uint32_t first_supplementary = 189000;
constexpr std::uint32_t last_supplementary = first_supplementary + 0x10FFFF - 0x10000;

// The BMP's four-byte codes as ICU maps them, then as the 2022 edition does.
std::vector<char16_t> read_bmp_codes()
{
    const Reader read = icu_reader("gb18030");
    std::vector<char16_t> codes(bmp_codes, 0xFFFD);
    for (int b0 = 0x81; b0 <= 0x84; ++b0) {
        for (int b1 = 0x30; b1 <= 0x39; ++b1) {
            for (int b2 = 0x81; b2 <= 0xFE; ++b2) {
                for (int b3 = 0x30; b3 <= 0x39; ++b3) {
                    const unsigned char bytes[] = {static_cast<unsigned char>(b0), static_cast<unsigned char>(b1),
                                                   static_cast<unsigned char>(b2), static_cast<unsigned char>(b3)};
                    const std::uint32_t index = linear(bytes);
                    if (index >= bmp_codes)
                        continue;
                    const Reading r = read(reinterpret_cast<const char *>(bytes), 4);
                    if (r.kind == Reading::Character && r.character < 0x10000)
                        codes[index] = char16_t(r.character);
                }
            }
        }
    }
    for (const auto &[code, character] : four_byte_2022)
        codes[linear(code_bytes(code).data())] = char16_t(character);
    return codes;
}

// After a lead byte and a digit: a whole four-byte code, or one U+FFFD for the
// lead alone when the bytes after it break the form (they start anew then, so
// no ASCII byte is lost), or for what is left at the end of the input.
LongSequence four_byte_sequence(const unsigned char *p, const unsigned char *end)
{
    static const std::vector<char16_t> bmp = read_bmp_codes();
    const std::ptrdiff_t left = end - p;
    if (left < 3 || !in_range(p[2], 0x81, 0xFE))
        return {0xFFFD, left == 2 ? 2u : 1u};
    if (left < 4)
        return {0xFFFD, 3};
    if (!in_range(p[3], 0x30, 0x39))
        return {0xFFFD, 1};
    const std::uint32_t index = linear(p);
    if (index < bmp_codes)
        return {bmp[index], 4};
    if (index >= first_supplementary && index <= last_supplementary)
        return {0x10000 + (index - first_supplementary), 4};
    return {0xFFFD, 4};
}

// ICU's readings with the 2022 edition's two-byte codes; a lead byte and a
// digit start a four-byte code. The single byte 0xFF is no code; 0x80 is the
// euro sign, as code page 936 has it, in which Windows writes the GBK files
// that are taken for GB18030.
Reader as_2022_edition(Reader read)
{
    return [read](const char *bytes, std::size_t size) -> Reading {
        const auto first = static_cast<unsigned char>(bytes[0]);
        if (size == 1 && first == 0x80)
            return {Reading::Character, 0x20AC};
        if (size == 1 && first == 0xFF)
            return {Reading::Invalid, 0};
        if (size == 2) {
            const auto second = static_cast<unsigned char>(bytes[1]);
            if (in_range(second, 0x30, 0x39))
                return {Reading::Incomplete, 0};
            for (const auto &[code, character] : two_byte_2022) {
                if (code == (first << 8 | second))
                    return {Reading::Character, character};
            }
        }
        return read(bytes, size);
    };
}

} // namespace

std::unique_ptr<Decoder> make_gb18030_decoder()
{
    return make_table_decoder("gb18030-2022", [] { return as_2022_edition(icu_reader("gb18030")); }, four_byte_sequence);
}
