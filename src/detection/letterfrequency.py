#!/usr/bin/env python3
"""Writes letterfrequency.inc: how often each letter stands in the running text
of each language, counted over the translated messages of GLib and GTK 3
(Debian's libglib2.0-data and libgtk-3-common, LGPL-2.1+), which every desktop
system carries in /usr/share/locale/LANG/LC_MESSAGES/{glib20,gtk30}.mo.

    letterfrequency.py > letterfrequency.inc

Letters (and the marks that join them) are counted in lower case, per 100,000 letters of the
language's own alphabet (the Latin letters of untranslated names in Russian or Thai messages
do not count); a letter seen fewer than twice is left out. Placeholders such as %s and the
mnemonic underscore are no letters of the text and are skipped.
"""
import gettext
import re
import unicodedata

from tablesources import sources_line

# The languages whose letters the single-byte code pages of this program write,
# with the writing each is in.
LANGUAGES = [
    # WINDOWS-1252 and ISO-8859-1/15, IBM865
    "fr", "de", "es", "pt", "it", "ca", "nl", "sv", "da", "nb", "fi", "is", "ga", "cy", "eo",
    # WINDOWS-1250, ISO-8859-2, IBM852, MAC-CENTRALEUROPE, ISO-8859-16
    "pl", "cs", "sk", "hu", "sl", "hr", "ro",
    # WINDOWS-1254, ISO-8859-9 and -3
    "tr",
    # WINDOWS-1257, ISO-8859-4, -10 and -13
    "lt", "lv", "et",
    # WINDOWS-1258, VISCII
    "vi",
    # WINDOWS-1251, KOI8, IBM855 and 866, MAC-CYRILLIC, ISO-8859-5
    "ru", "uk", "bg", "be", "sr", "mk",
    # WINDOWS-1253, ISO-8859-7
    "el",
    # TIS-620, WINDOWS-1255, WINDOWS-1256 and ISO-8859-6
    "th", "he", "ar",
]
CATALOGS = ["glib20", "gtk30"]
# The packages those catalogs come from
CATALOG_PACKAGES = ["libglib2.0-data", "libgtk-3-common"]
PLACEHOLDER = re.compile(r"%[-#0 +'I]*[0-9*]*(?:\.[0-9*]+)?(?:hh|h|ll|l|L|q|j|z|t)?[a-zA-Z%]|\{[^}]*\}|_(?=\w)")


def messages(language):
    """The language's translated messages, their placeholders made spaces, in lower case."""
    for catalog in CATALOGS:
        path = "/usr/share/locale/%s/LC_MESSAGES/%s.mo" % (language, catalog)
        with open(path, "rb") as f:
            catalog_messages = gettext.GNUTranslations(f)._catalog
        for key, text in catalog_messages.items():
            if key and isinstance(text, str):
                yield unicodedata.normalize("NFC", PLACEHOLDER.sub(" ", text)).lower()


def is_letter(ch):
    """A letter, or a mark that joins one."""
    return ch.isalpha() or unicodedata.category(ch).startswith("M")


def letters(language):
    counts = {}
    for text in messages(language):
        for ch in text:
            if is_letter(ch):
                counts[ch] = counts.get(ch, 0) + 1
    return counts


def alphabet(ch):
    return unicodedata.name(ch, "?").split(" ")[0]


def own_letters(counts):
    """The letters of the alphabet that most of the language's letters are in."""
    by_alphabet = {}
    for ch, n in counts.items():
        by_alphabet[alphabet(ch)] = by_alphabet.get(alphabet(ch), 0) + n
    own = max(by_alphabet, key=by_alphabet.get)
    return {ch: n for ch, n in counts.items() if alphabet(ch) == own}


def main():
    print("// Written by letterfrequency.py from the translations of GLib and GTK 3; do not edit.")
    print(sources_line(CATALOG_PACKAGES))
    print("// Each language: its code, then its letters, most frequent first, each with how many")
    print("// of 100,000 letters of its text it is.")
    for language in LANGUAGES:
        counts = own_letters(letters(language))
        total = sum(counts.values())
        rows = sorted(((n * 100000 // total, ch) for ch, n in counts.items() if n >= 2), reverse=True)
        cells = ", ".join("{U'%s', %d}" % (ch, max(1, share)) for share, ch in rows)
        print('{"%s", {%s}},' % (language, cells))


if __name__ == "__main__":
    main()
