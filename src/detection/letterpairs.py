#!/usr/bin/env python3
"""Writes letterpairs.inc: how often each accented letter of the languages in
the Latin alphabet stands after and before each letter, and at either end of
a word, counted over the same translations as letterfrequency.py.

    letterpairs.py > letterpairs.inc

Per 100,000 letters of the language's text, as letterfrequency.inc counts its
letters; a space stands for the end of a word. Each language also gives how
many words begin per 100,000 letters. A pair seen fewer than twice is left out.
"""
import letterfrequency
from tablesources import sources_line


def words(language):
    for text in letterfrequency.messages(language):
        word = ""
        for ch in text + " ":
            if letterfrequency.is_letter(ch):
                word += ch
            elif word:
                yield word
                word = ""


def main():
    print("// Written by letterpairs.py from the translations of GLib and GTK 3; do not edit.")
    print(sources_line(letterfrequency.CATALOG_PACKAGES))
    print("// Each language in the Latin alphabet: its code, how many words begin in 100,000 of its")
    print("// letters, then each pair of letters with one above ASCII (a space for a word's end), with")
    print("// how many times in 100,000 letters it stands.")
    for language in letterfrequency.LANGUAGES:
        own = letterfrequency.own_letters(letterfrequency.letters(language))
        if letterfrequency.alphabet(next(iter(own))) != "LATIN":
            continue
        total = sum(own.values())
        pairs, starts = {}, 0
        for word in words(language):
            if any(ch not in own for ch in word):
                continue
            starts += 1
            padded = " " + word + " "
            for i in range(len(padded) - 1):
                pair = padded[i:i + 2]
                if max(map(ord, pair)) >= 0x80:
                    pairs[pair] = pairs.get(pair, 0) + 1
        cells = ", ".join('{U"%s", %d}' % (pair, max(1, n * 100000 // total))
                          for pair, n in sorted(pairs.items()) if n >= 2)
        print('{"%s", %d, {%s}},' % (language, starts * 100000 // total, cells))


if __name__ == "__main__":
    main()
