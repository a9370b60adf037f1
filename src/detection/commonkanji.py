#!/usr/bin/env python3
"""Writes commonkanji.inc: the kanji of Japanese writing, those of the Jōyō
list (grades 1-8 of KANJIDIC) and those allowed in given names (jinmeiyō,
grades 9 and 10), the 2,501 that newspapers use most first, in the order of
their frequency (KANJIDIC's F field), then the rest; from Debian's kanjidic
package (/usr/share/edict/kanjidic, © Electronic Dictionary Research and
Development Group, used under its licence, CC BY-SA 3.0).

    commonkanji.py > commonkanji.inc
"""
import re

from tablesources import sources_line

KANJIDIC = "/usr/share/edict/kanjidic"


def main():
    ranked, unranked = [], []
    with open(KANJIDIC, encoding="euc_jp") as f:
        for line in f:
            fields = line.split()
            if line.startswith("#") or not fields:
                continue
            rank = [int(field[1:]) for field in fields[1:] if re.fullmatch(r"F\d+", field)]
            if rank:
                ranked.append((rank[0], fields[0]))
            elif any(re.fullmatch(r"G([1-9]|10)", field) for field in fields[1:]):
                unranked.append(fields[0])
    ranked = [kanji for _, kanji in sorted(ranked)]
    unranked.sort()
    print("// Written by commonkanji.py from KANJIDIC (EDRDG, CC BY-SA 3.0); do not edit.")
    print(sources_line(["kanjidic"]))
    print("// The %d kanji newspapers use most, most frequent first, then the %d other Jōyō and"
          % (len(ranked), len(unranked)))
    print("// jinmeiyō kanji in code point order, after a line feed; forty to a line.")
    for start in range(0, len(ranked), 40):
        print('u8"%s"' % "".join(ranked[start:start + 40]))
    print('"\\n"')
    for start in range(0, len(unranked), 40):
        print('u8"%s"' % "".join(unranked[start:start + 40]))


if __name__ == "__main__":
    main()
