#!/usr/bin/env python3
"""Differential check of the decoders against independent encoders.

For every name of the decoder table (as DECODE_FILE --list prints it), the
repertoire is every
character that Python's codec (or glibc's iconv, for encodings Python lacks)
encodes and decodes back to itself. Each such character, decoded by us, must
come out as itself (or as EDITIONS below says, where the encoder has an older
edition of the encoding), unless DIFFERENCES lists it with its reason; then
random text from the rest must decode back exactly, so that state and
sequence boundaries are tried too. A table name with no encoder below fails,
as does an encoder for a name the table has lost.

    differential.py DECODE_FILE [SEED]
"""
import ctypes
import functools
import itertools
import random
import struct
import subprocess
import sys

# Detector name -> ("python", codec), ("iconv", name), or ("iso-2022-cn", None)
# for the ISO-2022-CN-EXT writer below.
ENCODERS = {
    "utf-8": ("python", "utf-8"), "ASCII": ("python", "ascii"), "UTF-8": ("python", "utf-8"),
    "UTF-16": ("python", "utf-16"), "UTF-32": ("python", "utf-32"),
    "UTF-16LE": ("python", "utf-16-le"), "UTF-16BE": ("python", "utf-16-be"),
    "UTF-32LE": ("python", "utf-32-le"), "UTF-32BE": ("python", "utf-32-be"),
    "SHIFT_JIS": ("python", "cp932"), "EUC-JP": ("python", "euc_jp"), "ISO-2022-JP": ("python", "iso2022_jp_1"),
    "EUC-KR": ("python", "euc_kr"), "UHC": ("python", "cp949"), "BIG5": ("python", "cp950"),
    "EUC-TW": ("iconv", "EUC-TW"), "GB18030": ("python", "gb18030"), "HZ-GB-2312": ("python", "hz"),
    "ISO-2022-CN": ("iso-2022-cn", None), "ISO-2022-KR": ("python", "iso2022_kr"),
    "IBM852": ("python", "cp852"), "IBM855": ("python", "cp855"), "IBM865": ("python", "cp865"),
    "IBM866": ("python", "cp866"),
    "ISO-8859-1": ("python", "latin-1"), "ISO-8859-2": ("python", "iso8859_2"), "ISO-8859-3": ("python", "iso8859_3"),
    "ISO-8859-4": ("python", "iso8859_4"), "ISO-8859-5": ("python", "iso8859_5"), "ISO-8859-6": ("python", "iso8859_6"),
    "ISO-8859-7": ("python", "iso8859_7"), "ISO-8859-8": ("python", "iso8859_8"), "ISO-8859-9": ("python", "iso8859_9"),
    "ISO-8859-10": ("python", "iso8859_10"), "ISO-8859-11": ("python", "iso8859_11"),
    "ISO-8859-13": ("python", "iso8859_13"), "ISO-8859-15": ("python", "iso8859_15"),
    "ISO-8859-16": ("python", "iso8859_16"), "KOI8-R": ("python", "koi8_r"),
    "MAC-CENTRALEUROPE": ("python", "mac_latin2"), "MAC-CYRILLIC": ("python", "mac_cyrillic"),
    "TIS-620": ("python", "tis_620"), "VISCII": ("iconv", "VISCII"),
    **{"WINDOWS-125%d" % i: ("python", "cp125%d" % i) for i in range(9)},
}

C1 = "".join(map(chr, range(0x80, 0xA0)))
# JIS X 0208 cells that code page 932 maps to other characters (〜 to ～ U+FF5E, and so on).
JIS_AS_CP932 = "\u301c\u2016\u2212\u00a2\u00a3\u00ac"
# Python's GB2312 has ― U+2015 and ・ U+30FB where GB18030 has — U+2014 and
# · U+00B7; we read GB2312 as GB18030 does in every encoding that holds it.
GB2312_AS_GB18030 = "\u2015\u30fb"
# GB18030-2022 took 18 characters out of private use (vertical forms and
# ideographic components): their two-byte codes, which Python's 2000-edition
# codec still writes for the private-use code points, decode to the standard
# ones, and the four-byte codes Python writes for those to the private-use ones.
GB18030_2022_MOVED = dict(zip(
    list(range(0xE78D, 0xE797)) + [0xE81E, 0xE826, 0xE82B, 0xE82C, 0xE832, 0xE843, 0xE854, 0xE864],
    [0xFE10, 0xFE12, 0xFE11] + list(range(0xFE13, 0xFE1A)) + list(range(0x9FB4, 0x9FBC))))


def korean_jamo_sequence(c):
    # Python writes Hangul outside KS X 1001 as the 8-byte jamo sequences of its
    # annex 3; we decode such a sequence as the jamo it spells, and code page
    # 949 (which we follow) has the syllable itself as two bytes.
    return len(c.encode("euc_kr")) == 8


# Where our decoding differs from the independent encoder on purpose:
# name -> [(characters, or a test of one character; reason)].
DIFFERENCES = {
    "SHIFT_JIS": [("\x80\uf8f0\uf8f1\uf8f2\uf8f3",
                   "Python gives 0x80, 0xA0 and 0xFD-0xFF characters; Windows leaves them unassigned: U+FFFD")],
    "EUC-JP": [(JIS_AS_CP932, "JIS X 0208 as code page 932 maps it"),
               ("\u00a6", "0x8FA2C3 is ￤ U+FFE4 in eucJP-ms, as code page 932 has it")],
    "ISO-2022-JP": [(JIS_AS_CP932, "JIS X 0208 as code page 932 maps it"),
                    ("\u00a6", "JIS X 0212 0x2243 is ￤ U+FFE4, as in eucJP-ms")],
    "EUC-KR": [(korean_jamo_sequence, "KS X 1001 annex 3 jamo sequences decode as jamo")],
    "BIG5": [(lambda c: c.encode("cp950")[:1] in (b"\xc6", b"\xc7", b"\xc8") and len(c.encode("cp950")) == 2,
              "Python's cp950 has the ETEN kana and Cyrillic in 0xC6A1-0xC8FE; Windows has private-use characters there")],
    "HZ-GB-2312": [(GB2312_AS_GB18030, "GB2312 0xA1AA and 0xA1A4 as GB18030 maps them (— U+2014, · U+00B7)")],
    "ISO-2022-CN": [(GB2312_AS_GB18030, "GB2312 0xA1AA and 0xA1A4 as GB18030 maps them (— U+2014, · U+00B7)")],
    "ISO-8859-1": [(C1, "0x80-0x9F are Windows-1252's punctuation, as such files carry")],
    "ISO-8859-9": [(C1, "0x80-0x9F are Windows-1254's punctuation")],
    "ISO-8859-11": [(C1, "0x80-0x9F are Windows-874's punctuation")],
    "TIS-620": [(C1, "0x80-0x9F are Windows-874's punctuation")],
    "MAC-CYRILLIC": [("\u20ac", "glibc's table has 0xFF as ¤ U+00A4, from before Mac OS 9 made it €")],
}


# Where the independent encoder has an older edition than the one we decode:
# name -> {character: what the bytes the encoder writes for it decode to}.
EDITIONS = {
    "GB18030": {
        **{chr(pua): chr(c) for pua, c in GB18030_2022_MOVED.items()},
        **{chr(c): chr(pua) for pua, c in GB18030_2022_MOVED.items()},
        # The 2005 edition swapped these two back (0xA8BC is ḿ, 0x8135F437 U+E7C7).
        "\u1e3f": "\ue7c7", "\ue7c7": "\u1e3f",
        # 0xA3A0, private use in every edition, is the ideographic space, as the
        # WHATWG standard and ICU 73 on decode it.
        "\ue5e5": "\u3000",
    },
}


def as_decoded(name, text):
    edition = EDITIONS.get(name, {})
    return "".join(edition.get(c, c) for c in text)


def listed_as_different(name, c):
    return any(c in chars if isinstance(chars, str) else chars(c) for chars, _ in DIFFERENCES.get(name, []))


CANDIDATES = [chr(c) for c in range(0x20, 0x10000) if not 0xD800 <= c < 0xE000] + \
    [chr(c) for c in list(range(0x1F300, 0x1F700)) + list(range(0x20000, 0x20400))]


def iconv_round_trip(name, chars):
    """The characters glibc encodes and decodes back to themselves, with their bytes.

    iconv -c leaves out what it cannot encode: those lines come back empty."""
    out = subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", name], input="\n".join(chars).encode(),
                         capture_output=True).stdout
    back = subprocess.run(["iconv", "-f", name, "-t", "UTF-8"], input=out, capture_output=True).stdout.decode()
    return {c: b for c, b, d in zip(chars, out.split(b"\n"), back.split("\n")) if d == c}


# ISO-2022-CN-EXT is written here rather than by glibc, whose encoder writes
# SS3 twice in a row and, since 2.41, loses most characters in its own round
# trip. A designation takes effect at once, also while shifted out. GB2312 comes from Python's codec and CNS 11643 from glibc's EUC-TW, so
# the characters checked do not depend on either library's ISO-2022 code.
GB2312_IN_G1 = b"\x1b$)A"
CNS_PLANE_1_IN_G1 = b"\x1b$)G"
CNS_PLANE_2_IN_G2 = b"\x1b$*H"
CNS_PLANE_IN_G3 = {plane: b"\x1b$+" + bytes([ord("I") + plane - 3]) for plane in range(3, 8)}
SO, SI, SS2, SS3 = b"\x0e", b"\x0f", b"\x1bN", b"\x1bO"


@functools.lru_cache(maxsize=None)
def iso_2022_cn_codes():
    """Character -> (designation, how it is shifted in, its two 7-bit bytes)."""
    codes = {}
    for c in CANDIDATES:
        try:
            euc = c.encode("gb2312")
            if len(euc) == 2 and euc.decode("gb2312") == c:
                codes[c] = (GB2312_IN_G1, SO, bytes(b & 0x7F for b in euc))
        except UnicodeError:
            pass
    others = [c for c in CANDIDATES if ord(c) >= 0x80 and c not in codes]
    for c, euc in iconv_round_trip("EUC-TW", others).items():
        if len(euc) == 2:
            codes[c] = (CNS_PLANE_1_IN_G1, SO, bytes(b & 0x7F for b in euc))
        elif len(euc) == 4 and euc[0] == 0x8E and euc[1] == 0xA2:
            codes[c] = (CNS_PLANE_2_IN_G2, SS2, bytes(b & 0x7F for b in euc[2:]))
        elif len(euc) == 4 and euc[0] == 0x8E and 0xA3 <= euc[1] <= 0xA7:
            codes[c] = (CNS_PLANE_IN_G3[euc[1] - 0xA0], SS3, bytes(b & 0x7F for b in euc[2:]))
    return codes


def encode_iso_2022_cn(text):
    # Designations last to the end of a line; SO shifts the G1 set in until SI,
    # SS2 and SS3 the G2 and G3 set in for one character.
    codes = iso_2022_cn_codes()
    out = bytearray()
    designated, shifted = {}, False
    for c in text:
        if ord(c) < 0x80:
            if shifted:
                out += SI
                shifted = False
            out += c.encode()
            if c == "\n":
                designated = {}
            continue
        designation, shift, pair = codes[c]
        if designated.get(shift) != designation:
            out += designation
            designated[shift] = designation
        if shift == SO:
            if not shifted:
                out += SO
                shifted = True
            out += pair
        else:
            out += shift + pair
    if shifted:
        out += SI
    return bytes(out)


def encode(encoder, text):
    kind, name = encoder
    if kind == "python":
        return text.encode(name)
    if kind == "iso-2022-cn":
        return encode_iso_2022_cn(text)
    return subprocess.run(["iconv", "-f", "UTF-8", "-t", name], input=text.encode(), capture_output=True,
                          check=True).stdout


def repertoire(encoder):
    kind, name = encoder
    if kind == "python":
        chars = []
        for c in CANDIDATES:
            try:
                if c.encode(name).decode(name) == c:
                    chars.append(c)
            except UnicodeError:
                pass
        return chars
    if kind == "iso-2022-cn":
        codes = iso_2022_cn_codes()
        return [c for c in CANDIDATES if ord(c) < 0x80 or c in codes]
    return list(iconv_round_trip(name, CANDIDATES))


def reference(name, encoder, text, data):
    """What data should decode to, or None where there is no judge.

    For iconv's encodings its own decoder is the judge, where it accepts the text."""
    kind, codec = encoder
    if kind != "iconv":
        return as_decoded(name, text)
    back = subprocess.run(["iconv", "-f", codec, "-t", "UTF-8"], input=data, capture_output=True)
    return back.stdout.decode() if back.returncode == 0 else None


# The stateful and many-set families are also checked against readings of
# their standards written here, over every sequence of up to a few tokens:
# escapes, shifts, assigned and unassigned codes, broken codes, line breaks.
# The code tables come from glibc (through ctypes, so that no line-based tool
# misreads an unassigned code), GB2312's characters from Python's GB18030.
# Where the standards leave a case open, the readings are the decoders'
# documented ones: a well-formed code with no character is one U+FFFD, a byte
# that breaks a code ends it as one U+FFFD and starts anew, and what real files
# get wrong (designations kept across lines, SS2 undesignated, SO with no
# ISO-2022-KR header, HZ's escapes in GB mode, other escape sequences) reads as meant.
FFFD = "\ufffd"
CELLS = [(row, column) for row in range(0x21, 0x7F) for column in range(0x21, 0x7F)]

_libc = ctypes.CDLL("libc.so.6", use_errno=True)
_libc.iconv_open.restype = ctypes.c_void_p
_libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
_libc.iconv.restype = ctypes.c_size_t
_libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)] * 2


def glibc_reader(name):
    """Bytes -> the one character glibc reads them as from its initial state, or None."""
    descriptor = _libc.iconv_open(b"UTF-32LE", name.encode())
    target = ctypes.create_string_buffer(16)

    def read(data):
        _libc.iconv(descriptor, None, None, None, None)
        source, source_left = ctypes.c_char_p(data), ctypes.c_size_t(len(data))
        out, out_left = ctypes.cast(target, ctypes.c_char_p), ctypes.c_size_t(len(target))
        failed = _libc.iconv(descriptor, ctypes.byref(source), ctypes.byref(source_left),
                             ctypes.byref(out), ctypes.byref(out_left)) == ctypes.c_size_t(-1).value
        if failed or source_left.value or _libc.iconv(descriptor, None, None, ctypes.byref(out),
                                                      ctypes.byref(out_left)) == ctypes.c_size_t(-1).value:
            return None
        return target.raw[:4].decode("utf-32-le") if len(target) - out_left.value == 4 else None
    return read


def read_cells(read, prefix=b"", high=0x80):
    """(row, column) -> character, for the cells a reader has a character for."""
    cells = {}
    for row, column in CELLS:
        c = read(prefix + bytes([row | high, column | high]))
        if c is not None:
            cells[row, column] = c
    return cells


@functools.lru_cache(maxsize=None)
def charsets():
    glibc_gb2312 = read_cells(glibc_reader("EUC-CN"))
    gb2312 = {cell: bytes([cell[0] | 0x80, cell[1] | 0x80]).decode("gb18030") for cell in glibc_gb2312}
    iso_ir_165 = {cell: gb2312[cell] if glibc_gb2312.get(cell) == c else c
                  for cell, c in read_cells(glibc_reader("ISO-2022-CN-EXT"), b"\x1b$)E\x0e", 0).items()}
    euc_tw = glibc_reader("EUC-TW")
    cns = {plane: read_cells(euc_tw, b"" if plane == 1 else bytes([0x8E, 0xA0 + plane])) for plane in range(1, 17)}
    return {"GB2312": gb2312, "ISO-IR-165": iso_ir_165, "CNS": cns, "KS X 1001": read_cells(glibc_reader("EUC-KR"))}


def in_94(byte):
    return 0x21 <= byte <= 0x7E


def read_iso_2022(data, designations, initial, single_shifts):
    """RFC 1922 (with ISO-2022-CN-EXT) and RFC 1557: SO shifts G1 in until SI or
    the end of the line; SS2 and SS3 call G2 and G3 in for one pair; every
    designation takes effect at once."""
    sets, shifted, out, i = dict(initial), False, [], 0

    def pair(j):
        return j + 1 < len(data) and in_94(data[j]) and in_94(data[j + 1])

    def looked_up(g, j):
        return sets[g].get((data[j], data[j + 1]), FFFD) if sets.get(g) is not None else FFFD
    while i < len(data):
        b = data[i]
        designation = next((d for d in designations if data.startswith(d[0], i)), None) if b == 0x1B else None
        single = {b"N": 2, b"O": 3}.get(data[i + 1:i + 2]) if b == 0x1B and single_shifts else None
        if designation:
            sets[designation[1]] = designation[2]
            i += len(designation[0])
        elif single and pair(i + 2):
            out.append(looked_up(single, i + 2))
            i += 4
        elif single:
            out.append(FFFD)
            i += 3 if i + 2 < len(data) and in_94(data[i + 2]) else 2
        elif shifted and pair(i):
            out.append(looked_up(1, i))
            i += 2
        else:
            if b == 0x0E and sets.get(1) is not None:
                shifted = True
            elif b == 0x0F:
                shifted = False
            elif b == 0x0E or b >= 0x80 or (shifted and 0x20 < b < 0x7F):
                out.append(FFFD)
            else:
                out.append(chr(b))
                shifted = shifted and b not in b"\r\n"
            i += 1
    return "".join(out)


def read_iso_2022_cn(data):
    t = charsets()
    designations = [(b"\x1b$)A", 1, t["GB2312"]), (b"\x1b$)G", 1, t["CNS"][1]), (b"\x1b$)E", 1, t["ISO-IR-165"]),
                    (b"\x1b$*H", 2, t["CNS"][2])] + \
        [(b"\x1b$+" + bytes([ord("I") + plane - 3]), 3, t["CNS"][plane]) for plane in range(3, 8)]
    return read_iso_2022(data, designations, {2: t["CNS"][2]}, True)


def read_iso_2022_kr(data):
    t = charsets()
    return read_iso_2022(data, [(b"\x1b$)C", 1, t["KS X 1001"])], {1: t["KS X 1001"]}, False)


def read_hz(data):
    """RFC 1843: "~~", "~" and a line feed, "~{" in ASCII mode (and in GB mode,
    where no pair starts with "~"); GB2312 pairs and "~}" in GB mode; a line
    break changes no mode."""
    gb, gb_mode, out, i = charsets()["GB2312"], False, [], 0
    while i < len(data):
        b, escape = data[i], data[i:i + 2]
        if escape == b"~{" or (escape == b"~}" and gb_mode):
            gb_mode = escape == b"~{"
            i += 2
        elif escape in (b"~~", b"~\n"):
            out.append("~" if escape == b"~~" else "")
            i += 2
        elif gb_mode and 0x21 <= b <= 0x7D and len(escape) == 2 and in_94(escape[1]) and data[i + 1:i + 3] != b"~}":
            out.append(gb.get((b, escape[1]), FFFD))
            i += 2
        else:
            out.append(FFFD if b == 0x7E or b >= 0x80 or (gb_mode and 0x20 < b < 0x7F) else chr(b))
            i += 1
    return "".join(out)


def read_euc_tw(data):
    """Plane 1 as pairs of 0xA1-0xFE, plane n as 0x8E, 0xA0 + n and a pair."""
    cns, out, i = charsets()["CNS"], [], 0

    def high(j):
        return j < len(data) and 0xA1 <= data[j] <= 0xFE
    while i < len(data):
        b = data[i]
        plane = data[i + 1] - 0xA0 if b == 0x8E and i + 1 < len(data) and 0xA1 <= data[i + 1] <= 0xB0 else None
        if b < 0x80:
            out.append(chr(b))
            i += 1
        elif high(i) and high(i + 1):
            out.append(cns[1].get((b & 0x7F, data[i + 1] & 0x7F), FFFD))
            i += 2
        elif plane and high(i + 2) and high(i + 3):
            out.append(cns[plane].get((data[i + 2] & 0x7F, data[i + 3] & 0x7F), FFFD))
            i += 4
        else:
            out.append(FFFD)
            i += 1 if not plane else 3 if high(i + 2) else 2
    return "".join(out)


SO, SI, SS2, SS3 = b"\x0e", b"\x0f", b"\x1bN", b"\x1bO"
# Name -> (its reading, the most tokens in a sequence, the tokens).
ENUMERATIONS = {
    "ISO-2022-CN": (read_iso_2022_cn, 5, [
        b"\x1b$)A", b"\x1b$)G", b"\x1b$)E", b"\x1b$*H", b"\x1b$+I", b"\x1b$+M", SO, SI, SS2, SS3,
        b"0!", b"D!", b"*!", b"/!", b"\n", b"a"]),
    "ISO-2022-KR": (read_iso_2022_kr, 5, [
        b"\x1b$)C", SO, SI, b"0!", b"\"i", b"!", b"\n", b"\r\n", b"a", b"\x1b", b"\x80"]),
    "HZ-GB-2312": (read_hz, 5, [
        b"~{", b"~}", b"~~", b"~\n", b"~", b"R;", b"*!", b"x!", b"R", b"}", b"\n", b"a", b"\x80"]),
    "EUC-TW": (read_euc_tw, 5, [
        b"\xc4\xe3", b"\xfe\xfe", b"\x8e\xa2\xa1\xa1", b"\x8e\xa8\xa1\xa1", b"\x8e\xaf\xa1\xa1", b"\x8e",
        b"\x8e\xa2", b"\xa1", b"a", b"\n", b"\xff"]),
}


def ours_each(tool, name, inputs):
    framed = b"".join(struct.pack("<I", len(data)) + data for data in inputs)
    out = subprocess.run([tool, "--each", name], input=framed, capture_output=True, check=True).stdout
    decoded, at = [], 0
    while at < len(out):
        (size,) = struct.unpack_from("<I", out, at)
        decoded.append(out[at + 4:at + 4 + size].decode("utf-8"))
        at += 4 + size
    return decoded


def check_enumeration(tool, name):
    """Every sequence of up to the most tokens: how many, and how many read otherwise."""
    read, most, tokens = ENUMERATIONS[name]
    inputs = [b"".join(sequence) for length in range(1, most + 1) for sequence in itertools.product(tokens, repeat=length)]
    mismatches = [data for data, got in zip(inputs, ours_each(tool, name, inputs)) if got != read(data)]
    for data in mismatches[:5]:
        print("%s: %r reads %r, the standard %r" % (name, data, ours(tool, name, data), read(data)))
    return len(inputs), len(mismatches)


def ours(tool, name, data):
    return subprocess.run([tool, name], input=data, capture_output=True, check=True).stdout.decode("utf-8")


def table_names(tool):
    listing = subprocess.run([tool, "--list"], capture_output=True, text=True, check=True).stdout
    return [line.split()[0] for line in listing.splitlines()]


def main():
    tool = sys.argv[1]
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 2026)
    names = table_names(tool)
    failures = 0
    for name in sorted(set(ENCODERS) - set(names)):
        failures += 1
        print("%s: an encoder for a name the decoder table does not have" % name)
    for name in names:
        encoder = ENCODERS.get(name)
        if encoder is None:
            failures += 1
            print("%s: no independent encoder to check it against; add one to ENCODERS" % name)
            continue
        chars = repertoire(encoder)
        decoded = ours(tool, name, encode(encoder, "\n".join(chars))).split("\n")
        different = {c for c, d in zip(chars, decoded) if as_decoded(name, c) != d}
        if len(decoded) != len(chars):
            different = set(chars)
        unexplained = sorted(c for c in different if not listed_as_different(name, c))
        if unexplained:
            failures += 1
            print("%s: %d characters decode differently, e.g. %s" % (
                name, len(unexplained), " ".join("U+%04X" % ord(c) for c in unexplained[:12])))
        same = [c for c in chars if c not in different]
        for _ in range(20):
            text = "".join(rng.choice(same) if rng.random() < 0.8 else rng.choice(" \nab\r")
                           for _ in range(rng.randint(1, 400)))
            data = encode(encoder, text)
            expected = reference(name, encoder, text, data)
            if expected is not None and ours(tool, name, data) != expected:
                failures += 1
                print("%s: random text does not decode back: %r" % (name, text[:60]))
                break
        print("%-18s %6d characters, %4d listed as different" % (name, len(chars), len(different)))
        if name in ENUMERATIONS:
            count, mismatches = check_enumeration(tool, name)
            failures += mismatches > 0
            print("%-18s %6d sequences of up to %d of %d tokens, %d read otherwise than the standard" % (
                "", count, ENUMERATIONS[name][1], len(ENUMERATIONS[name][2]), mismatches))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
