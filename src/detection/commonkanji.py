#!/usr/bin/env python3
"""Writes commonkanji.inc: the kanji of Japanese writing, those of the Jōyō
list (grades 1-8 of KANJIDIC) and those allowed in given names (jinmeiyō,
grades 9 and 10), from Debian's kanjidic package (/usr/share/edict/kanjidic,
© Electronic Dictionary Research and Development Group, used under its
licence, CC BY-SA 3.0).

    commonkanji.py > commonkanji.inc
"""
import re

from tablesources import sources_line

KANJIDIC = "/usr/share/edict/kanjidic"


def main():
    common = []
    with open(KANJIDIC, encoding="euc_jp") as f:
        for line in f:
            fields = line.split()
            if line.startswith("#") or not fields:
                continue
            if any(re.fullmatch(r"G([1-9]|10)", field) for field in fields[1:]):
                common.append(fields[0])
    common.sort()
    print("// Written by commonkanji.py from KANJIDIC (EDRDG, CC BY-SA 3.0); do not edit.")
    print(sources_line(["kanjidic"]))
    print("// The %d Jōyō and jinmeiyō kanji in code point order, forty to a line." % len(common))
    for start in range(0, len(common), 40):
        print('u8"%s"' % "".join(common[start:start + 40]))


if __name__ == "__main__":
    main()
