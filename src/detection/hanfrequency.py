#!/usr/bin/env python3
"""Writes hanfrequency.inc: how often each hanzi of Simplified and Traditional
Chinese and each Hangul syllable of Korean stands in running text.

The hanzi are counted as the Xiandai Hanyu Pinlu Cidian counted them over
modern Chinese text, as Unihan's kHanyuPinlu gives them (Debian's
unicode-data, under the Unicode licence); a traditional form counts as the
simplified ones it stands for (kTraditionalVariant). The Hangul syllables are
counted over the translated messages of Git, GNU gettext, make, xz, wget,
man-db and the shadow login tools (Debian's git, gettext, gettext-base, make,
xz-utils, wget, man-db and login; GPL-2+ or LGPL-2.1+) in
/usr/share/locale/ko/LC_MESSAGES, none of which the benchmark's sets read.

    hanfrequency.py > hanfrequency.inc

Characters are counted per 100,000 characters of the writing; one seen fewer
than twice, or less than once in 100,000, is left out.
"""
import bz2
import gettext
import os
import re
from collections import Counter

from tablesources import sources_line

LOCALE_DIR = "/usr/share/locale"
CATALOGS = ["git", "gettext-tools", "gettext-runtime", "make", "xz", "wget", "man-db", "shadow"]
PACKAGES = ["unicode-data", "git", "gettext", "gettext-base", "make", "xz-utils", "wget", "man-db", "login"]
UNIHAN = "/usr/share/unicode/Unihan_%s.txt.bz2"


def unihan(part, field):
    """{character: value} of a Unihan field."""
    values = {}
    with bz2.open(UNIHAN % part, "rt", encoding="utf-8") as f:
        for line in f:
            code, name, value = (line.rstrip("\n").split("\t", 2) + ["", ""])[:3]
            if name == field and code.startswith("U+"):
                values[chr(int(code[2:], 16))] = value
    return values


def simplified_counts():
    """Each hanzi's count, summed over its readings: 一 yī(32747)."""
    return Counter({c: sum(int(n) for n in re.findall(r"\((\d+)\)", value))
                    for c, value in unihan("Readings", "kHanyuPinlu").items()})


def traditional_counts(simplified):
    counts = Counter()
    variants = unihan("Variants", "kTraditionalVariant")
    for c, n in simplified.items():
        for form in variants.get(c, "U+%04X" % ord(c)).split():
            counts[chr(int(form[2:], 16))] += n
    return counts


def catalog_counts(locale, counted):
    found = Counter()
    for catalog in CATALOGS:
        path = os.path.join(LOCALE_DIR, locale, "LC_MESSAGES", catalog + ".mo")
        if not os.path.exists(path):
            continue
        with open(path, "rb") as f:
            for text in gettext.GNUTranslations(f)._catalog.values():
                if isinstance(text, str):
                    found.update(c for c in text if counted(c))
    return found


def main():
    print("// Written by hanfrequency.py from Unihan's kHanyuPinlu and the Korean translations of")
    print("// Git, gettext, make, xz, wget, man-db and the shadow tools; do not edit.")
    print(sources_line(PACKAGES))
    print("// Each writing: its locale, then its characters, most frequent first, each with how")
    print("// many of 100,000 characters of its text it is.")
    simplified = simplified_counts()
    writings = [("zh_CN", simplified), ("zh_TW", traditional_counts(simplified)),
                ("ko", catalog_counts("ko", lambda c: "\uac00" <= c <= "\ud7a3"))]
    for locale, found in writings:
        total = sum(found.values())
        kept = [(c, n * 100000 // total) for c, n in sorted(found.items(), key=lambda item: (-item[1], item[0]))
                if n >= 2 and n * 100000 // total > 0]
        print('{"%s", {' % locale)
        for start in range(0, len(kept), 8):
            print("    " + " ".join("{U'%s', %d}," % item for item in kept[start:start + 8]))
        print("}},")


if __name__ == "__main__":
    main()
