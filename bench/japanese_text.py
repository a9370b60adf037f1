#!/usr/bin/env python3
"""How many files of real text come out exact, with the detector's name alone
and with the program's second look at Japanese text, by encoding and length;
and beside them with the guess of each other detector that is installed
(nkf -g, encoding-japanese, jschardet, chardet, charset_normalizer, ICU: see
detection_peers.py), each copy held against the one the file's own label gives.

    japanese_text.py BENCH_DETECTION WORKDIR [--wrong]

The set is made afresh in WORKDIR/japanese-text from the memos beside this
script and the translations of programs every Debian system carries (see
japanese-text/README.md). --wrong lists each file that still comes out wrong.
"""
import gettext
import os
import shutil
import subprocess
import sys
from collections import defaultdict

from detection_peers import peer_guesses, report

HERE = os.path.dirname(os.path.abspath(__file__))
CATALOGS = ["coreutils", "bash", "apt", "dpkg", "diffutils", "grep", "sed", "tar", "findutils"]
LOCALE_DIR = "/usr/share/locale"

# Japanese encodings: the label the program gives, and how the bytes are made.
JAPANESE = [("SHIFT_JIS", ["cp932"]), ("EUC-JP", ["euc_jp", "iconv:EUC-JP-MS"]), ("ISO-2022-JP", ["iso2022_jp"])]
# Other languages in the code pages their files come in: locale, label, codec.
OTHERS = [
    ("fr", "WINDOWS-1252", "cp1252"), ("fr", "ISO-8859-1", "latin-1"), ("fr", "ISO-8859-15", "iso8859_15"),
    ("de", "WINDOWS-1252", "cp1252"), ("de", "ISO-8859-1", "latin-1"), ("de", "ISO-8859-15", "iso8859_15"),
    ("es", "WINDOWS-1252", "cp1252"), ("pt_BR", "WINDOWS-1252", "cp1252"),
    ("ru", "WINDOWS-1251", "cp1251"), ("ru", "KOI8-R", "koi8_r"),
    ("pl", "WINDOWS-1250", "cp1250"), ("pl", "ISO-8859-2", "iso8859_2"),
    ("cs", "WINDOWS-1250", "cp1250"), ("cs", "ISO-8859-2", "iso8859_2"),
    ("el", "WINDOWS-1253", "cp1253"), ("el", "ISO-8859-7", "iso8859_7"),
    ("tr", "WINDOWS-1254", "cp1254"), ("tr", "ISO-8859-9", "iso8859_9"),
    ("zh_CN", "GB18030", "gb18030"), ("zh_TW", "BIG5", "cp950"), ("ko", "UHC", "cp949"),
]
LENGTHS = [(8, "2-8 chars"), (40, "9-40"), (400, "41-400"), (None, "401+")]
LONG_TEXT = 2000   # characters that the long texts, made of consecutive messages, reach
OTHERS_MOST = 1500   # short texts of each other language, to keep the set small
# The benchmark's own texts, by paragraph, joined to the messages of their language.
SAMPLES = {"ja": "sample-ja.txt", "fr": "sample-fr.txt", "ru": "sample-ru.txt", "zh_CN": "sample-zh.txt",
           "ko": "sample-ko.txt"}


def length_class(text):
    for limit, name in LENGTHS:
        if limit is None or len(text) <= limit:
            return name


def paragraphs(path):
    with open(path, encoding="utf-8") as f:
        return [p.strip("\n") for p in f.read().split("\n\n") if p.strip()]


def messages(locale):
    """The translated messages of the catalogs, in order, each once, and the sample's paragraphs."""
    seen, texts = set(), []
    if locale in SAMPLES:
        texts = paragraphs(os.path.join(HERE, SAMPLES[locale]))
    for catalog in CATALOGS:
        path = os.path.join(LOCALE_DIR, locale, "LC_MESSAGES", catalog + ".mo")
        if not os.path.exists(path):
            continue
        with open(path, "rb") as f:
            entries = gettext.GNUTranslations(f)._catalog
        for key, text in entries.items():
            if key and text and text not in seen and not text.isascii():
                seen.add(text)
                texts.append(text)
    return texts


def with_long_texts(texts, most=None):
    """The texts (every k-th of them down to most), and texts of some kilobytes made of runs of all."""
    longs, run = [], []
    for text in texts:
        run.append(text)
        if sum(map(len, run)) >= LONG_TEXT:
            longs.append("\n".join(run))
            run = []
    step = max(1, len(texts) // most) if most else 1
    return texts[::step] + longs


def encoded(text, codecs):
    for codec in codecs:
        try:
            if codec.startswith("iconv:"):
                return subprocess.run(["iconv", "-f", "UTF-8", "-t", codec[6:]], input=text.encode(),
                                      capture_output=True, check=True).stdout
            return text.encode(codec)
        except (UnicodeEncodeError, subprocess.CalledProcessError):
            pass
    return None


def make_set(folder):
    """Files (path, label, group, length class, text) of the set, written into folder."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    memos = paragraphs(os.path.join(HERE, "japanese-text", "memos.txt"))
    groups = [("ja", label, codecs, memos + with_long_texts(messages("ja"))) for label, codecs in JAPANESE]
    cache = {}
    for locale, label, codec in OTHERS:
        if locale not in cache:
            cache[locale] = with_long_texts(messages(locale), OTHERS_MOST)
        groups.append((locale, label, [codec], cache[locale]))
    files = []
    for locale, label, codecs, texts in groups:
        for i, text in enumerate(texts):
            # Every other text with several lines is written with CR LF, as Windows writes it.
            if i % 2 and "\n" in text:
                text = text.replace("\n", "\r\n")
            data = encoded(text, codecs)
            if data is None or data.isascii() and label != "ISO-2022-JP":
                continue
            path = os.path.join(folder, "%s-%s-%05d.txt" % (locale, label, i))
            with open(path, "wb") as f:
                f.write(data)
            files.append((path, label, locale, length_class(text.replace("\r\n", "\n")), text))
    return files


def main():
    tool, workdir = os.path.abspath(sys.argv[1]), sys.argv[2]
    files = make_set(os.path.join(workdir, "japanese-text"))
    peers, missing = peer_guesses([f[0] for f in files], tool)
    # "-" for the text: each copy is held against the one the file's own label gives, peers' too.
    manifest = "".join("\t".join([path, label] + (["-"] + [peer.labels[i] for peer in peers] if peers else []))
                       + "\n" for i, (path, label, *_) in enumerate(files))
    rows = subprocess.run([tool], input=manifest, capture_output=True, text=True, check=True).stdout.splitlines()
    detecting, looking = map(float, rows.pop().split()[1:])
    nkf = next((peer for peer in peers if peer.title == "nkf"), None)

    table = defaultdict(lambda: [0] * (3 + len(peers)))   # files, exact alone, exact now, exact with each peer
    wrong = []
    relabelled = 0   # files of other languages whose label the second look changed
    worsened = 0     # files exact with the detector's name alone but not now
    called_japanese = 0   # files of other languages that nkf -g takes for Japanese
    for i, ((path, label, locale, length, text), row) in enumerate(zip(files, rows)):
        _, detected, chosen, alone, now, *guessed = row.split("\t")
        japanese = locale == "ja"
        key = (label, length) if japanese else ("%s %s" % (locale, label), "")
        entry = table[key]
        entry[0] += 1
        for column, exact in enumerate([alone, now] + guessed[1:], 1):
            entry[column] += exact == "1"
        called_japanese += nkf is not None and not japanese and nkf.labels[i] in JAPANESE_LABELS
        relabelled += not japanese and chosen != (detected if detected != "-" else "utf-8")
        worsened += alone == "1" and now != "1"
        if now != "1":
            wrong.append("%s: %s, detector %s, given %s: %r" % (os.path.basename(path), label, detected, chosen,
                                                               text[:60]))

    headings = [peer.heading for peer in peers]
    print("Real text in Japanese and other languages (%d files), copies exact with the detector's name alone and"
          " with the second look at Japanese text%s\n" % (len(files), "; each other detector's guess beside them"
                                                          if peers else ""))
    print(heading_row("Japanese", "length", headings))
    totals = [0] * (3 + len(peers))
    for label, _ in JAPANESE:
        for _, length in LENGTHS:
            entry = table.get((label, length))
            if entry:
                print_row(label, length, entry, headings)
                totals = [a + b for a, b in zip(totals, entry)]
    print_row("all Japanese", "", totals, headings)
    print("\n" + heading_row("other languages", "", headings))
    totals = [0] * (3 + len(peers))
    for locale, label, _ in OTHERS:
        entry = table.get(("%s %s" % (locale, label), ""))
        if entry:
            print_row("%s %s" % (locale, label), "", entry, headings)
            totals = [a + b for a, b in zip(totals, entry)]
    print_row("all other languages", "", totals, headings)
    print("\nfiles of other languages labelled otherwise than by the detector alone: %d" % relabelled)
    if nkf is not None:
        print("files of other languages that nkf -g takes for Japanese: %d of %d" % (called_japanese, totals[0]))
    print("files exact with the detector's name alone but not now: %d" % worsened)
    print("second look: %.4f s, %.2f %% of the detector's %.2f s over these files" % (
        looking, 100 * looking / detecting, detecting))
    for line in report(peers, missing, len(files)):
        print(line)
    japanese_wrong = sum(name.startswith("ja-") for name in wrong)
    print("\nstill wrong: %d Japanese files, %d of other languages" % (japanese_wrong, len(wrong) - japanese_wrong))
    if "--wrong" in sys.argv:
        print("\n".join(wrong))


JAPANESE_LABELS = {label for label, _ in JAPANESE}


def column_width(heading):
    return max(6, len(heading))


def heading_row(name, length, headings):
    peers = " |" + "".join(" %*s" % (column_width(h), h) for h in headings) if headings else ""
    return "%-24s %-10s | %6s | %6s %6s | %6s %6s%s" % (name, length, "files", "alone", "%", "now", "%", peers)


def print_row(name, length, entry, headings):
    files, alone, now, *guessed = entry
    peers = " |" + "".join(" %*.1f%%" % (column_width(h) - 1, 100 * n / files)
                           for h, n in zip(headings, guessed)) if headings else ""
    print("%-24s %-10s | %6d | %6d %5.1f%% | %6d %5.1f%%%s" % (
        name, length, files, alone, 100 * alone / files, now, 100 * now / files, peers))


if __name__ == "__main__":
    main()
