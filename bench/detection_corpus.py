#!/usr/bin/env python3
"""How many files of the kinds an office keeps come out exact: with the label
the program gives, with uchardet's name alone, and with the guess of each other
detector that is installed (nkf -g, encoding-japanese, jschardet, chardet,
charset_normalizer, ICU: see detection_peers.py), each decoded by the program's
own decoders and compared with the text the file was made from.

    detection_corpus.py BENCH_DETECTION WORKDIR [--wrong]

The set is made afresh in WORKDIR/detection-corpus, the same files on every
run (a fixed seed), from Debian packages that are no part of the program's
other figures: the SKK dictionaries for Japanese names, places, companies and
words, and the message catalogs of iso-codes, GTK, GLib, glibc and a few more
for short texts of other languages; office_sources.py adds the kinds that the
partners abroad send, web pages and the shortest Japanese records (see
detection-corpus/README.md for each source and its licence). --wrong lists
each file that comes out wrong.
"""
import gettext
import os
import random
import shutil
import subprocess
import sys
import unicodedata
from collections import defaultdict

import office_sources
from detection_peers import peer_guesses, report

SEED = 20261217
SKK = "/usr/share/skk"
LOCALE_DIR = "/usr/share/locale"
# Catalogs of packages that no other figure of the benchmark reads.
CATALOGS = ["iso_3166-1", "iso_3166-2", "iso_639-3", "iso_4217", "iso_15924", "shared-mime-info", "gtk30",
            "gtk30-properties", "glib20", "libc", "xkeyboard-config", "at-spi2-core", "Linux-PAM", "gdk-pixbuf",
            "xdg-user-dirs"]
TEXTS_PER_KIND = 300   # texts of each kind, each written in every encoding of its kind

# The encodings a kind's files come in: the program's label, Python's codec, and
# the one locale whose texts alone are written in it, where there is one.
JAPANESE = [("SHIFT_JIS", "cp932"), ("EUC-JP", "euc_jp"), ("ISO-2022-JP", "iso2022_jp"), ("UTF-8", "utf-8")]
JAPANESE_8BIT = [e for e in JAPANESE if e[0] != "ISO-2022-JP"]   # where half-width katakana are written
UNMARKED = [("UTF-16LE", "utf-16-le"), ("UTF-16BE", "utf-16-be"), ("UTF-32LE", "utf-32-le"), ("UTF-32BE", "utf-32-be")]
OTHER_KINDS = [
    ("Thai", ["th"], [("TIS-620", "cp874"), ("UTF-8", "utf-8")]),
    ("Western European", ["fr", "de", "es", "it", "pt"],
     [("WINDOWS-1252", "cp1252"), ("ISO-8859-1", "latin-1"), ("UTF-8", "utf-8")]),
    ("Central European", ["pl", "cs", "hu", "sk"],
     [("WINDOWS-1250", "cp1250"), ("ISO-8859-2", "iso8859_2"), ("UTF-8", "utf-8")]),
    ("Cyrillic", ["ru", "uk", "bg"],
     [("WINDOWS-1251", "cp1251"), ("KOI8-R", "koi8_r", "ru"), ("IBM866", "cp866", "ru"), ("UTF-8", "utf-8")]),
    ("Greek", ["el"], [("WINDOWS-1253", "cp1253"), ("ISO-8859-7", "iso8859_7"), ("UTF-8", "utf-8")]),
    ("Turkish", ["tr"], [("WINDOWS-1254", "cp1254"), ("ISO-8859-9", "iso8859_9"), ("UTF-8", "utf-8")]),
    ("Chinese", ["zh_CN", "zh_TW"], [("GB18030", "gb18030", "zh_CN"), ("BIG5", "cp950", "zh_TW"), ("UTF-8", "utf-8")]),
    ("Korean", ["ko"], [("UHC", "cp949"), ("UTF-8", "utf-8")]),
]
# Words of Latin letters that Japanese notes and lists carry.
LATIN_WORDS = ["PDF", "Zoom", "Excel", "Word", "Teams", "USB", "FAX", "PC", "CD", "DVD", "URL", "ID", "OK", "NG",
               "Web", "A4", "QR", "LINE", "Mail", "PowerPoint"]


# --- Sources ---------------------------------------------------------------

def skk_entries(name):
    """(reading, word, note) of an SKK dictionary's okuri-less entries, but suffixes and prefixes."""
    def okuri_less(reading):
        return not reading.startswith(">") and not reading.endswith(">") and not reading[-1:].isascii()
    return office_sources.skk_entries(name, okuri_less)


def jis_text(text):
    """Whether every Japanese encoding of the set can hold text."""
    return all(encoded(text, codec) is not None for codec in ("cp932", "euc_jp", "iso2022_jp"))


def is_hiragana(text):
    return all("\u3041" <= c <= "\u3096" or c == "ー" for c in text)


def is_kanji(text):
    return all("\u4e00" <= c <= "\u9fff" for c in text)


def is_katakana(text):
    return all("\u30a1" <= c <= "\u30fa" or c == "ー" for c in text)


class Japanese:
    """Names, places, companies and words from the SKK dictionaries."""

    def __init__(self):
        people = [(r, w, n) for r, w, n in skk_entries("SKK-JISYO.jinmei") if is_hiragana(r) and jis_text(w)]
        self.surnames = sorted({(w, r) for r, w, n in people if "姓" in n and is_kanji(w)})
        self.given = sorted({(w, r) for r, w, n in people if n.startswith("名") and is_kanji(w)})
        self.addresses = []
        with open(os.path.join(SKK, "SKK-JISYO.zipcode"), encoding="euc_jis_2004", errors="replace") as f:
            for line in f:
                code, _, rest = line.partition(" /")
                if code.isdigit() and len(code) == 7:
                    place = rest.split("/")[0].translate(WINDOWS_FORMS)
                    if jis_text(place) and "\ufffd" not in place:
                        self.addresses.append(("%s-%s" % (code[:3], code[3:]), place))
        self.addresses.sort()
        proper = skk_entries("SKK-JISYO.propernoun")
        self.companies = sorted({(w, r) for r, w, n in proper
                                 if "企業名" in n and is_hiragana(r) and jis_text(w) and not w.isascii()
                                 and not w.startswith(("株式会社", "(株)"))})
        self.banks = sorted({(w, r) for r, w, n in proper + skk_entries("SKK-JISYO.L")
                             if w.endswith("銀行") and is_hiragana(r) and jis_text(w)})
        stations = skk_entries("SKK-JISYO.station")
        self.places = sorted({(w, r) for r, w, n in stations + skk_entries("SKK-JISYO.geo")
                              if is_hiragana(r) and is_kanji(w) and 2 <= len(w) <= 5 and jis_text(w)})
        words = skk_entries("SKK-JISYO.L")
        self.kanji_words = sorted({w for r, w, n in words if is_kanji(w) and 2 <= len(w) <= 4 and jis_text(w)})
        self.katakana_words = sorted({w for r, w, n in words if is_katakana(w) and 3 <= len(w) <= 8 and jis_text(w)})


def catalog_texts(locale):
    """The translated texts of the catalogs, each once, in a fixed order, with some letters beyond ASCII."""
    texts = set()
    for catalog in CATALOGS:
        path = os.path.join(LOCALE_DIR, locale, "LC_MESSAGES", catalog + ".mo")
        if os.path.exists(path):
            with open(path, "rb") as f:
                for key, text in gettext.GNUTranslations(f)._catalog.items():
                    text = text.lstrip("\ufeff") if isinstance(text, str) else ""
                    if key and not text.isascii() and "\x00" not in text:
                        texts.add(text)
    return sorted(texts)


# --- Japanese writing ------------------------------------------------------

def half_width_table():
    table = {}
    for code in range(0xFF61, 0xFFA0):
        half = chr(code)
        table[unicodedata.normalize("NFKC", half)] = half
        for mark in "\uff9e\uff9f":
            composed = unicodedata.normalize("NFKC", half + mark)
            if len(composed) == 1:
                table[composed] = half + mark
    return table


HALF_WIDTH = half_width_table()
# The wave dash and minus sign as the program's decoders read them from every
# Japanese encoding (as Windows does), and as Python's JIS codecs want them.
WINDOWS_FORMS = str.maketrans("\u301c\u2212", "\uff5e\uff0d")
JIS_FORMS = str.maketrans("\uff5e\uff0d", "\u301c\u2212")
SMALL_TO_LARGE = str.maketrans("ｧｨｩｪｫｬｭｮｯ", "ｱｲｳｴｵﾔﾕﾖﾂ")


def katakana(reading):
    return "".join(chr(ord(c) + 0x60) if "\u3041" <= c <= "\u3096" else c for c in reading)


def half_width(reading, bank=False):
    """A reading in half-width katakana, with the small kana made large as banks write them."""
    text = "".join(HALF_WIDTH.get(c, c) for c in katakana(reading))
    return text.translate(SMALL_TO_LARGE) if bank else text


def phone(rng):
    area = rng.choice(["03", "06", "045", "052", "090", "080"])
    return "%s-%04d-%04d" % (area, rng.randint(1000, 9999), rng.randint(0, 9999))


def street(rng):
    return rng.choice(["%d-%d-%d" % (rng.randint(1, 9), rng.randint(1, 30), rng.randint(1, 20)),
                       "%d丁目%d番%d号" % (rng.randint(1, 9), rng.randint(1, 30), rng.randint(1, 20)),
                       "%d-%d" % (rng.randint(1, 999), rng.randint(1, 30))])


def rows_count(rng):
    return rng.choice([1, 1, 2, 3, 4, 5, 8, 10, 15, 20, 30, 50])


def csv_line(fields, quoted):
    return ",".join('"%s"' % f if quoted else f for f in fields)


def address_book(ja, rng):
    furigana = rng.choice(["hiragana", "katakana", "half"])
    header = rng.choice([["氏名", "ふりがな", "〒", "住所", "電話"], ["氏名", "フリガナ", "郵便番号", "住所", "電話番号"],
                         ["名前", "ﾌﾘｶﾞﾅ", "〒", "住所", "TEL"], None])
    quoted = rng.random() < 0.4
    lines = [csv_line(header, quoted)] if header else []
    for _ in range(rows_count(rng)):
        (surname, s_reading), (given, g_reading) = rng.choice(ja.surnames), rng.choice(ja.given)
        reading = s_reading + " " + g_reading
        reading = {"hiragana": reading, "katakana": katakana(reading), "half": half_width(reading)}[furigana]
        code, place = rng.choice(ja.addresses)
        lines.append(csv_line([surname + " " + given, reading, rng.choice(["〒", ""]) + code,
                               place + street(rng), phone(rng)], quoted))
    return "\n".join(lines) + "\n"


def product_list(ja, rng):
    header = rng.choice([["商品コード", "商品名", "単価", "数量", "金額"], ["品名", "価格(税込)"],
                         ["No.", "品番", "品名", "メーカー", "定価"], None])
    columns = len(header) if header else rng.choice([2, 4, 5])
    lines = [",".join(header)] if header else []
    for n in range(1, rows_count(rng) + 1):
        name = rng.choice([rng.choice(ja.katakana_words), rng.choice(ja.kanji_words),
                           rng.choice(ja.katakana_words) + " " + rng.choice(ja.kanji_words)])
        if rng.random() < 0.3:
            name += rng.choice([" %dml" % rng.choice([350, 500, 1000]), " Ｌサイズ", " %d個入" % rng.randint(2, 24),
                                " (%s)" % rng.choice(["赤", "白", "黒", "青"])])
        price = rng.choice([100, 120, 150, 198, 280, 480, 980, 1280, 2500, 3980, 12800])
        shown = rng.choice(["%d" % price, "{:,}円".format(price), "￥{:,}".format(price)])
        quantity = rng.randint(1, 50)
        if columns == 2:
            fields = [name, shown]
        elif columns == 4:
            fields = ["%04d" % rng.randint(1, 9999), name, shown, str(quantity)]
        else:
            fields = ["%d" % n, "A-%03d" % rng.randint(1, 999), name, rng.choice(ja.companies)[0], shown] \
                if header and header[0] == "No." else \
                ["%05d" % rng.randint(1, 99999), name, shown, str(quantity), "{:,}".format(price * quantity)]
        lines.append(",".join(fields))
    return "\n".join(lines) + "\n"


def clock(rng):
    return "%d:%02d" % (rng.randint(8, 19), rng.choice([0, 0, 15, 30, 45]))


def short_note(ja, rng):
    word, place = rng.choice(ja.kanji_words), rng.choice(ja.places)[0]
    surname = rng.choice(ja.surnames)[0]
    code, address = rng.choice(ja.addresses)
    return rng.choice([
        word, word, place, address, address + street(rng),
        "%s～%s" % (clock(rng), clock(rng)), "%s %s" % (rng.choice(LATIN_WORDS), word),
        "%s %s %s" % (rng.choice(LATIN_WORDS), word, clock(rng)), "%s %s" % (word, clock(rng)),
        "%d月%d日 %s" % (rng.randint(1, 12), rng.randint(1, 28), word), "%s様" % surname, "%sさんへ" % surname,
        "%sの件" % word, "%s について" % word, "%s駅 %s" % (place, clock(rng)), "【%s】%s" % (word, place),
        "%s %s" % (rng.choice(ja.katakana_words), word), "%s、%s" % (word, rng.choice(ja.kanji_words)),
    ])


def half_width_record(ja, rng):
    """A transfer file in the banks' fixed-width layout, or a CSV with a ﾌﾘｶﾞﾅ column."""
    lines = []
    if rng.random() < 0.5:
        bank, bank_reading = rng.choice(ja.banks)
        for _ in range(rows_count(rng)):
            branch = rng.choice(ja.places)[1]
            name = rng.choice(ja.surnames)[1] + " " + rng.choice(ja.given)[1]
            if rng.random() < 0.2:
                name = "ｶ)" + half_width(rng.choice(ja.companies)[1], bank=True)
            else:
                name = half_width(name, bank=True)
            lines.append("2%04d%-15s%03d%-15s%s%07d%-30s%010d" % (
                rng.randint(1, 9999), half_width(bank_reading, bank=True)[:15], rng.randint(1, 999),
                half_width(branch, bank=True)[:15], rng.choice("12"), rng.randint(0, 9999999), name[:30],
                rng.randint(1000, 999999)))
    else:
        kanji = rng.random() < 0.5
        lines.append(",".join(["氏名", "ﾌﾘｶﾞﾅ", "金額"] if kanji else ["ｺｰﾄﾞ", "ﾌﾘｶﾞﾅ", "ｷﾝｶﾞｸ"]))
        for _ in range(rows_count(rng)):
            (surname, s_reading), (given, g_reading) = rng.choice(ja.surnames), rng.choice(ja.given)
            reading = half_width(s_reading + " " + g_reading)
            first = surname + " " + given if kanji else "%06d" % rng.randint(1, 999999)
            lines.append("%s,%s,%d" % (first, reading, rng.randint(100, 500000)))
    return "\r\n".join(lines) + "\r\n"


# --- The set ---------------------------------------------------------------

def short_texts(texts, rng, count):
    """count texts: mostly single messages, some runs of a few of them."""
    picked = []
    for i in range(count):
        if i % 10 == 9:
            picked.append("\n".join(rng.sample(texts, min(len(texts), rng.randint(3, 12)))))
        else:
            picked.append(rng.choice(texts))
    return picked


def utf8_messages(rng):
    """Short Japanese messages, all of those under 16 bytes and as many of the longer."""
    texts = catalog_texts("ja")
    short = [t for t in texts if len(t.encode()) < 16]
    longer = [t for t in texts if len(t.encode()) >= 16]
    return short[:TEXTS_PER_KIND] + rng.sample(longer, TEXTS_PER_KIND)


def kinds():
    """(kind, encodings, [(locale, text)]) of the set."""
    rng = random.Random(SEED)
    ja = Japanese()
    made = [("address books", JAPANESE, [address_book(ja, rng) for _ in range(TEXTS_PER_KIND)]),
            ("product and price lists", JAPANESE, [product_list(ja, rng) for _ in range(TEXTS_PER_KIND)]),
            ("short notes", JAPANESE, [short_note(ja, rng) for _ in range(TEXTS_PER_KIND)]),
            ("half-width katakana records", JAPANESE_8BIT,
             [half_width_record(ja, rng) for _ in range(TEXTS_PER_KIND)]),
            ("UTF-8 messages", [("UTF-8", "utf-8")], utf8_messages(rng))]
    made = [(kind, encodings, [("ja", text) for text in texts]) for kind, encodings, texts in made]
    for kind, locales, encodings in OTHER_KINDS:
        texts = []
        for i, locale in enumerate(locales):
            share = TEXTS_PER_KIND // len(locales) + (i < TEXTS_PER_KIND % len(locales))
            texts += [(locale, text) for text in short_texts(catalog_texts(locale), rng, share)]
        made.append((kind, encodings, texts))
    # Of each kind above, as many texts, written by programs that leave the mark out.
    share = TEXTS_PER_KIND // len(made) + 1
    made.append(("UTF-16 and UTF-32 without a mark", UNMARKED,
                 [text for _, _, texts in made for text in texts[:share]][:TEXTS_PER_KIND]))
    # The partners' kinds and the shortest Japanese records draw from a generator of their own,
    # so that the files above stay the same whatever those kinds take.
    made += office_sources.kinds(random.Random(SEED + 1), lambda locale: set(catalog_texts(locale)),
                                 [text for _, _, texts in made for _, text in texts], half_width)
    return made


def encoded(text, codec):
    """text in codec, with the wave dash and minus that Windows writes as the JIS codecs hold them."""
    if codec in ("euc_jp", "iso2022_jp"):
        text = text.translate(JIS_FORMS)
    try:
        return text.encode(codec)
    except UnicodeEncodeError:
        return None


def make_set(folder):
    """Files (path, kind, label, text) of the set, written into folder with each text beside its file."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    files = []
    for k, (kind, encodings, texts) in enumerate(kinds()):
        for label, codec, *only in encodings:
            for i, (locale, text) in enumerate(texts):
                # Windows writes CR LF; every other text of several lines in the other encodings too.
                if label in ("SHIFT_JIS", "WINDOWS-1252") or i % 2:
                    text = text.replace("\r\n", "\n").replace("\n", "\r\n")
                data = encoded(text, codec)
                if data is None or only and locale != only[0] or text.isascii():
                    continue
                path = os.path.join(folder, "%02d-%s-%04d" % (k, label, i))
                with open(path, "wb") as f:
                    f.write(data)
                with open(path + ".text", "w", encoding="utf-8", newline="") as f:
                    f.write(text)
                files.append((path, kind, label, text))
    return files


def main():
    tool, workdir = os.path.abspath(sys.argv[1]), sys.argv[2]
    files = make_set(os.path.join(workdir, "detection-corpus"))
    peers, missing = peer_guesses([f[0] for f in files], tool)
    manifest = "".join("\t".join([path, label, path + ".text"] + [peer.labels[i] for peer in peers]) + "\n"
                       for i, (path, _, label, _) in enumerate(files))
    rows = subprocess.run([tool], input=manifest, capture_output=True, text=True, check=True).stdout.splitlines()
    detecting, looking = map(float, rows.pop().split()[1:])

    # files, exact now, exact with uchardet's name, then exact with each peer's guess
    table = defaultdict(lambda: [0] * (3 + len(peers)))
    order, wrong, unjudged, worsened = [], [], 0, 0
    for (path, kind, label, text), row in zip(files, rows):
        _, detected, chosen, alone, now, own, *guessed = row.split("\t")
        if own != "1":   # the program's own decoder for the file's encoding does not give the text back
            unjudged += 1
            continue
        for key in (kind, (kind, label)):
            if key not in table:
                order.append(key)
            entry = table[key]
            entry[0] += 1
            for column, exact in enumerate([now, alone] + guessed, 1):
                entry[column] += exact == "1"
        worsened += alone == "1" and now != "1"
        if now != "1":
            right = [peer.heading for peer, exact in zip(peers, guessed) if exact == "1"]
            wrong.append("%s: %s %s, uchardet %s, given %s%s: %r" % (
                os.path.basename(path), kind, label, detected, chosen,
                ", exact with " + ", ".join(right) if right else "", text[:60]))

    headings = ["exact", "uchardet"] + [peer.heading for peer in peers]
    print("Real text of the kinds offices keep (%d files), copies exact: with the program's label, with"
          " uchardet's name alone%s\n" % (sum(table[k][0] for k in order if isinstance(k, str)),
                                         ", with each other detector's guess" if peers else ""))
    print("%-44s | %6s | %s" % ("%-30s %s" % ("kind", "encoding"), "files", " ".join(
        "%*s" % (column_width(h), h) for h in headings)))
    groups = {"Japanese office files (not UTF-8)": lambda k, l: k in OFFICE and l != "UTF-8",
              "UTF-8 files": lambda k, l: l == "UTF-8",
              "other languages (not Unicode)": lambda k, l: k not in OFFICE and not l.startswith("UTF-")}
    totals = {g: [0] * (3 + len(peers)) for g in groups}
    for key in order:
        if isinstance(key, str):
            print_row(key, "all", table[key], headings)
            continue
        print_row("", key[1], table[key], headings)
        for group, belongs in groups.items():
            if belongs(*key):
                totals[group] = [a + b for a, b in zip(totals[group], table[key])]
    print()
    for group, entry in totals.items():
        print_row(group, "", entry, headings)
    print("\nfiles exact with uchardet's name alone but not with the program's label: %d" % worsened)
    if unjudged:
        print("files left out, as their own encoding's decoder does not give their text back: %d" % unjudged)
    print("choice of label after the detector: %.4f s, %.2f %% of the detector's %.2f s over these files" % (
        looking, 100 * looking / detecting, detecting))
    for line in report(peers, missing, len(files)):
        print(line)
    if "--wrong" in sys.argv:
        print("\n".join(wrong))


OFFICE = {"address books", "product and price lists", "short notes", "half-width katakana records",
          "very short Japanese records"}


def column_width(heading):
    return max(6, len(heading))


def print_row(name, encoding, entry, headings):
    files, *exact = entry
    print("%-44s | %6d | %s" % ("%-30s %s" % (name, encoding), files, " ".join(
        "%*.1f%%" % (column_width(h) - 1, 100 * n / files) for h, n in zip(headings, exact))))


if __name__ == "__main__":
    main()
