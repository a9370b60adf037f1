#!/usr/bin/env python3
"""Formats a Japanese manual page as `man` shows it on a Japanese desktop and
checks that no space stands between two Japanese characters unless the page's
source puts one there: a line break in the source must not become a gap in a
sentence.

    check_spacing.py PAGE
"""
import os
import re
import subprocess
import sys

# Kana, kanji, and the Japanese and full-width punctuation around them.
JAPANESE = "\u3000-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\uff00-\uffef"
SPACED_PAIR = re.compile(f"([{JAPANESE}])[ \u00a0]+(?=([{JAPANESE}]))")
# Font changes and other escapes that print nothing between two characters.
SILENT_ESCAPES = re.compile(r"\\f[BIRP]|\\f\[[A-Z]*\]|\\&|\\c")


def formatted(page):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "ja_JP.UTF-8", "MANWIDTH": "80"}
    result = subprocess.run(["man", "--warnings", "-l", page], env=env, capture_output=True, text=True)
    if result.returncode != 0 or result.stderr:
        sys.exit(f"man failed on {page}:\n{result.stderr}")
    return result.stdout


def spaced_in_source(page):
    with open(page, encoding="utf-8") as source:
        text = SILENT_ESCAPES.sub("", source.read()).replace("\\ ", " ")
    return {(m.group(1), m.group(2)) for m in SPACED_PAIR.finditer(text)}


def main():
    page = sys.argv[1]
    allowed = spaced_in_source(page)
    faults = []
    for number, line in enumerate(formatted(page).splitlines(), 1):
        for m in SPACED_PAIR.finditer(line):
            if (m.group(1), m.group(2)) not in allowed:
                faults.append(f"line {number}: {line.strip()!r}: a space between {m.group(1)} and {m.group(2)}")
    if faults:
        print("\n".join(faults))
        sys.exit(1)
    print(f"ok - no space between Japanese characters that the source of {os.path.basename(page)} has not")


if __name__ == "__main__":
    main()
