"""The kinds of the detection set that come from outside the Japanese office
itself: short texts of the partners in China, Taiwan, Korea, Russia and
Europe in their own code pages, Chinese and Korean documents, European mails
and CSV lists, web pages that name their charset or do not, Thai messages, and
the very short Japanese records of one word or name a line.

Their texts come from catalogs, documents and dictionaries that the kinds of
detection_corpus.py leave unread, and any text those kinds already hold is
left out, so that a new kind measures something the old ones do not (see
detection-corpus/README.md for each source and its licence).
"""
import datetime
import email.utils
import functools
import glob
import gettext
import gzip
import html
import html.parser
import os
import re
import textwrap
import unicodedata

LOCALE_DIR = "/usr/share/locale"
SKK = "/usr/share/skk"
PER_ENCODING = 300   # files at least of each kind in each of its encodings

# Words, names of products and places: the short texts an office types.
SHORT_CATALOGS = ["gtk40", "gtk20", "gtk20-properties", "gstreamer-1.0", "libgweather-4.0-locations",
                  "libgweather-4.0"]
# Whole sentences of the system's tools: the bodies of mails and web pages.
SENTENCE_CATALOGS = ["apt", "libapt-pkg6.0", "dpkg", "coreutils", "systemd", "sudo"]

WESTERN = ["fr", "de", "es", "it", "pt"]
CENTRAL = ["pl", "cs", "hu", "sk"]
# Short texts: each language group and the encodings its offices write it in.
SHORT_GROUPS = [
    ("zh_CN", ["zh_CN"], [("GB18030", "gb18030")]),
    ("zh_TW", ["zh_TW"], [("BIG5", "cp950")]),
    ("ko", ["ko"], [("UHC", "cp949")]),
    ("ru", ["ru"], [("KOI8-R", "koi8_r"), ("WINDOWS-1251", "cp1251"), ("IBM866", "cp866"),
                    ("MAC-CYRILLIC", "mac_cyrillic")]),
    ("Central European", CENTRAL, [("ISO-8859-2", "iso8859_2"), ("WINDOWS-1250", "cp1250")]),
    ("Western European", WESTERN, [("WINDOWS-1252", "cp1252"), ("ISO-8859-1", "latin-1")]),
]
# Length bands of the short texts, in characters: (name, shortest, longest).
BANDS = [("≤10", 1, 10), ("11-40", 11, 40), ("41-400", 41, 400), ("401+", 401, 3000)]

# Mails and CSV lists: the encoding, its name in a mail's header, and the languages written in it.
MAIL_ENCODINGS = [
    ("WINDOWS-1252", "cp1252", "windows-1252", WESTERN), ("ISO-8859-1", "latin-1", "iso-8859-1", WESTERN),
    ("ISO-8859-15", "iso8859_15", "iso-8859-15", WESTERN),
    ("WINDOWS-1250", "cp1250", "windows-1250", CENTRAL), ("ISO-8859-2", "iso8859_2", "iso-8859-2", CENTRAL),
    ("WINDOWS-1251", "cp1251", "windows-1251", ["ru"]), ("KOI8-R", "koi8_r", "koi8-r", ["ru"]),
]
# Web pages: the encoding, the name its meta element gives, and the languages written in it.
# Korean pages call code page 949 EUC-KR, as browsers read that name.
WEB_ENCODINGS = [
    ("BIG5", "cp950", "Big5", ["zh_TW"]), ("GB18030", "gb18030", "GB18030", ["zh_CN"]),
    ("UHC", "cp949", "EUC-KR", ["ko"]), ("SHIFT_JIS", "cp932", "Shift_JIS", ["ja"]),
    ("EUC-JP", "euc_jp", "EUC-JP", ["ja"]), ("WINDOWS-1252", "cp1252", "windows-1252", WESTERN),
    ("WINDOWS-1250", "cp1250", "windows-1250", CENTRAL),
]
GREETINGS = {
    "fr": ["Bonjour,", "Madame, Monsieur,", "Bonjour %s,"],
    "de": ["Sehr geehrte Damen und Herren,", "Hallo %s,", "Guten Tag,"],
    "es": ["Estimado/a %s:", "Hola,", "Buenos días:"],
    "it": ["Gentile %s,", "Buongiorno,", "Salve,"],
    "pt": ["Olá %s,", "Bom dia,", "Prezados,"],
    "pl": ["Dzień dobry,", "Szanowni Państwo,", "Cześć %s,"],
    "cs": ["Dobrý den,", "Dobrý den, %s,", "Ahoj %s,"],
    "hu": ["Tisztelt Hölgyem/Uram!", "Jó napot!", "Kedves %s!"],
    "sk": ["Dobrý deň,", "Dobrý deň, %s,", "Ahoj %s,"],
    "ru": ["Здравствуйте!", "Добрый день, %s!", "Уважаемые коллеги!"],
}
CLOSINGS = {"fr": "Cordialement,", "de": "Mit freundlichen Grüßen", "es": "Un saludo,", "it": "Cordiali saluti,",
            "pt": "Atenciosamente,", "pl": "Pozdrawiam,", "cs": "S pozdravem", "hu": "Üdvözlettel:",
            "sk": "S pozdravom", "ru": "С уважением,"}
CSV_HEADERS = {"fr": "Nom;Ville;Montant", "de": "Name;Ort;Betrag", "es": "Nombre;Ciudad;Importe",
               "it": "Nome;Città;Importo", "pt": "Nome;Cidade;Valor", "pl": "Nazwisko;Miasto;Kwota",
               "cs": "Jméno;Město;Částka", "hu": "Név;Város;Összeg", "sk": "Meno;Mesto;Suma",
               "ru": "ФИО;Город;Сумма"}
# The currency each language's lists are kept in; the euro sign only where the code page has it.
CURRENCIES = {"pl": "zł", "cs": "Kč", "hu": "Ft", "ru": "руб."}
DOMAINS = {"fr": "fr", "de": "de", "es": "es", "it": "it", "pt": "pt", "pl": "pl", "cs": "cz", "hu": "hu",
           "sk": "sk", "ru": "ru"}
HTML_LANG = {"zh_TW": "zh-TW", "zh_CN": "zh-CN", "ko": "ko", "ja": "ja"}


def holds(text, codec):
    """Whether a file of text in codec reads back as text with the program's decoder."""
    # Python's cp950 writes the bullet where the program's Big5 decoder, as Windows and glibc do,
    # reads the hyphenation point: a file with one would not be judged at all.
    if codec == "cp950" and "\u2022" in text:
        return False
    try:
        text.encode(codec)
        return True
    except UnicodeEncodeError:
        return False


# --- Sources ---------------------------------------------------------------

def catalog(locale, name):
    """The msgid-to-translation table of one catalog, empty where the locale has none."""
    path = os.path.join(LOCALE_DIR, locale, "LC_MESSAGES", name + ".mo")
    if not os.path.exists(path):
        return {}
    with open(path, "rb") as f:
        return gettext.GNUTranslations(f)._catalog


def messages(locale, catalogs, used):
    """The translations of catalogs in locale, each once, in a fixed order, without those in used and
    without the formats and markup that no office types."""
    texts = set()
    for name in catalogs:
        for key, text in catalog(locale, name).items():
            if not key or not isinstance(text, str):
                continue
            text = text.lstrip("\ufeff")
            if text in used:
                continue
            text = text.strip()
            if (text and not text.isascii() and "\x00" not in text and "%" not in text and "<" not in text
                    and "_" not in text and "\\" not in text and "\t" not in text):
                texts.add(text)
    return sorted(texts - used)


def translators(locale):
    """Names of the people who translated the catalogs into locale: each catalog's last translator,
    and those its credits list."""
    names = set()
    for name in SHORT_CATALOGS + SENTENCE_CATALOGS:
        table = catalog(locale, name)
        people = re.findall(r"Last-Translator: *([^<\n@]+?) *<", table.get("", ""))
        people += [re.split(r"[<(,@]", line)[0].strip() for line in table.get("translator-credits", "").splitlines()]
        names.update(p for p in people if 2 <= len(p.split()) <= 3 and p[0].isupper() and "FULL NAME" not in p
                     and not any(c.isdigit() for c in p))
    return sorted(names)


class People:
    """Given names and surnames of the translators of a few languages, put together anew: a handful
    of people would make every list and mail of a language look alike."""

    def __init__(self, locales):
        names = [name.split() for locale in locales for name in translators(locale)]
        self.given = sorted({name[0] for name in names})
        self.surnames = sorted({name[-1] for name in names})

    def pick(self, rng, codec):
        while True:
            name = "%s %s" % (rng.choice(self.given), rng.choice(self.surnames))
            if holds(name, codec):
                return name


class Paragraphs(html.parser.HTMLParser):
    """The text of each paragraph, list item, definition and table cell of an HTML page, outside
    examples and scripts."""
    BLOCKS = ("p", "li", "dd", "dt", "td", "th", "h1", "h2", "h3", "h4")

    def __init__(self):
        super().__init__()
        self.found, self.current, self.skipping = [], None, 0

    def flush(self):
        if self.current:
            self.found.append(" ".join("".join(self.current).split()))
        self.current = None

    def handle_starttag(self, tag, attrs):
        if tag in ("pre", "script", "style"):
            self.skipping += 1
        elif tag in self.BLOCKS:
            self.flush()
            self.current = []

    def handle_endtag(self, tag):
        if tag in ("pre", "script", "style"):
            self.skipping -= 1
        elif tag in self.BLOCKS:
            self.flush()

    def handle_data(self, data):
        if self.current is not None and not self.skipping:
            self.current.append(data)


def html_paragraphs(pattern):
    """[[paragraph]] of each page that pattern names, in their order."""
    pages = []
    for path in sorted(glob.glob(pattern)):
        parser = Paragraphs()
        with open(path, encoding="utf-8", errors="replace") as f:
            parser.feed(f.read())
        pages.append(parser.found)
    return pages


ROFF_ESCAPES = re.compile(r"\\f[BIRP1-4]|\\f\[[A-Z]*\]|\\s[-+]?\d|\\[&|^:]|\\\(..|\\-|\\e")


def man_paragraphs(pattern):
    """[[paragraph]] of each manual page that pattern names, with the formatting left out."""
    pages = []
    for path in sorted(glob.glob(pattern)):
        with gzip.open(path, "rt", encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        found, current = [], []
        for line in lines + [".PP"]:
            if line.startswith((".", "'")) or not line.strip():
                if current:
                    found.append(" ".join(current))
                    current = []
                if re.match(r"\.(B|I|BR|IR|RB|BI) ", line):   # words in bold or italics go on the paragraph
                    current.append(ROFF_ESCAPES.sub("", line.split(" ", 1)[1]).replace('"', ""))
                continue
            current.append(ROFF_ESCAPES.sub("", line).strip())
        pages.append(found)
    return pages


def prose(pages, codec):
    """The paragraphs of pages that are mostly the language's own writing and that codec can hold."""
    kept = []
    for page in pages:
        kept.append([p for p in page if len(p) >= 20 and sum(ord(c) > 0x2e80 for c in p) > len(p) // 3
                     and "\ufffd" not in p and holds(p, codec)])
    return [page for page in kept if page]


def skk_entries(name, takes_reading):
    """(reading, word, note) of each candidate of an SKK dictionary whose reading takes_reading
    takes, but candidates with a note in parentheses or a character the dictionary's encoding lacks."""
    entries = []
    with open(os.path.join(SKK, name), encoding="euc_jis_2004", errors="replace") as f:
        for line in f:
            reading, _, rest = line.rstrip("\n").partition(" /")
            if line.startswith(";") or not rest or not takes_reading(reading):
                continue
            for item in rest.split("/"):
                word, _, note = item.partition(";")
                if word and "\ufffd" not in word and "(" not in word:
                    entries.append((reading, word, note))
    return entries


def skk_words(name):
    """(reading, word, note) of an SKK dictionary's okuri-less entries (of those looked up by an
    English word too)."""
    def okuri_less(reading):
        return reading and not ("\u3041" <= reading[:1] <= "\u3096" and reading[-1:].isascii())
    return skk_entries(name, okuri_less)


# --- Short texts in other languages ------------------------------------------

def in_band(texts, low, high, codecs, rng):
    """Texts from low to high characters long: single messages, and notes of a few, one a line,
    where single ones are too few (Chinese and Korean messages are short) or too short. A note's
    lines are those every codec holds, or the longest notes would be written in hardly any."""
    singles = [t for t in texts if low <= len(t) <= high]
    lines = [t for t in texts if len(t) > 1 and "\n" not in t and all(holds(t, codec) for _, codec in codecs)]
    notes = []
    for _ in range(0 if low == 1 else max(PER_ENCODING // 10, PER_ENCODING + 50 - len(singles))):
        note = []
        while sum(len(t) + 1 for t in note) <= low:
            note.append(rng.choice(lines))
        note = "\n".join(note)
        if len(note) <= high:
            notes.append(note)
    return singles + notes


def short_texts(rng, used):
    kinds = []
    pools = {group: {locale: messages(locale, SHORT_CATALOGS, used(locale)) for locale in locales}
             for group, locales, _ in SHORT_GROUPS}
    for band, low, high in BANDS:
        texts, encodings = [], []
        for group, locales, codecs in SHORT_GROUPS:
            encodings += [(label, codec, group) for label, codec in codecs]
            candidates = [(group, text) for locale in locales
                          for text in in_band(pools[group][locale], low, high, codecs, rng)]
            texts += enough(candidates, codecs, rng)
        kinds.append(("other-language texts %s" % band, encodings, texts))
    return kinds


def enough(candidates, codecs, rng):
    """Candidates drawn in turn until each codec holds PER_ENCODING of them, or none is left."""
    rng.shuffle(candidates)
    counts = dict.fromkeys(codecs, 0)
    picked = []
    for candidate in candidates:
        if min(counts.values()) >= PER_ENCODING:
            break
        held = [c for c in codecs if holds(candidate[1], c[1])]
        if held:
            picked.append(candidate)
            for c in held:
                counts[c] += 1
    return picked


# --- Chinese and Korean documents -----------------------------------------

def documents(rng):
    """Consecutive paragraphs of translated manuals, of 1 to 20 KB each."""
    # Each language's manuals, and the power that the random share of the span from 1 to 20 KB is
    # raised to: the higher, the more of the documents are near 1 KB. The Korean manuals, the
    # fewest, give 300 without a paragraph told twice only if most are short.
    sources = [
        ("zh_CN", "GB18030", "gb18030", 4,
         html_paragraphs("/usr/share/debian-reference/*.zh-cn.html")
         + html_paragraphs("/usr/share/doc/debian/FAQ/zh-cn/*.html")
         + man_paragraphs("/usr/share/man/zh_CN/man*/*.gz")),
        ("zh_TW", "BIG5", "cp950", 4,
         html_paragraphs("/usr/share/debian-reference/*.zh-tw.html")
         + man_paragraphs("/usr/share/man/zh_TW/man*/*.gz")),
        ("ko", "UHC", "cp949", 16,
         html_paragraphs("/usr/share/doc/debian/FAQ/ko/*.html")
         + html_paragraphs("/usr/share/doc/installation-guide-*/ko/*.html")
         + html_paragraphs("/usr/share/gimp/2.0/help/ko/*.html")),
    ]
    texts, encodings = [], []
    for locale, label, codec, power, pages in sources:
        encodings.append((label, codec, locale))
        made, document, size, target = [], [], 0, 1024
        for paragraph in (p for page in prose(pages, codec) for p in page):
            document.append(paragraph)
            size += len(paragraph.encode(codec)) + 2
            if size >= target or size > 19 * 1024:
                wrapped = rng.random() < 0.3   # as a mail or a plain-text manual keeps its lines short
                made.append("\n\n".join(textwrap.fill(p, 40) if wrapped else p for p in document) + "\n")
                document, size, target = [], 0, 1024 * 20 ** (rng.random() ** power)
        made = [made[i] for i in sorted(rng.sample(range(len(made)), min(len(made), PER_ENCODING + 100)))]
        texts += [(locale, text) for text in made]
    return [("Chinese and Korean documents", encodings, texts)]


# --- European mails and CSV lists ------------------------------------------

def mailbox_name(name):
    plain = unicodedata.normalize("NFKD", name).encode("ascii", "ignore").decode().lower()
    return ".".join(re.findall(r"[a-z]+", plain)) or "info"


def amount(rng, locale, codec):
    value = rng.choice([rng.randint(5, 999) + rng.randint(0, 99) / 100, rng.randint(1000, 99999) + 0.5,
                        float(rng.randint(1, 200) * 10)])
    shown = "{:,.2f}".format(value)
    shown = shown.replace(",", " " if locale in ("fr", "pl", "cs", "sk", "hu", "ru") else ".")
    shown = shown[:-3] + "," + shown[-2:]
    currency = CURRENCIES.get(locale, "€")
    if not holds(currency, codec):
        currency = "EUR"
    return shown + " " + currency


def mail(rng, locale, codec, charset, sentences, people, named):
    sender, recipient = people.pick(rng, codec), people.pick(rng, codec)
    when = datetime.datetime(2024, 1, 8, 9, 0, tzinfo=datetime.timezone(datetime.timedelta(hours=1))) \
        + datetime.timedelta(minutes=rng.randint(0, 500000))
    lines = ["From: %s <%s@example.%s>" % (sender, mailbox_name(sender), DOMAINS[locale]),
             "To: %s <%s@example.%s>" % (recipient, mailbox_name(recipient), DOMAINS[locale]),
             "Subject: %s" % rng.choice([s for s in sentences if len(s) < 60] or sentences).rstrip("."),
             "Date: %s" % email.utils.format_datetime(when)]
    if named:
        lines += ["MIME-Version: 1.0", "Content-Type: text/plain; charset=%s" % charset,
                  "Content-Transfer-Encoding: 8bit"]
    greeting = rng.choice(GREETINGS[locale])
    lines += ["", greeting % recipient.split()[0] if "%s" in greeting else greeting, ""]
    for _ in range(rng.randint(1, 3)):
        paragraph = " ".join(rng.sample(sentences, rng.randint(1, 4)))
        lines += textwrap.wrap(paragraph, 72) + [""]
    lines += [CLOSINGS[locale], sender, "", "-- ", sender]
    return "\n".join(lines) + "\n"


def csv_list(rng, locale, codec, cities, people):
    lines = [CSV_HEADERS[locale]] if rng.random() < 0.8 else []
    for _ in range(rng.choice([1, 2, 3, 5, 8, 12, 20, 30])):
        lines.append("%s;%s;%s" % (people.pick(rng, codec), rng.choice(cities), amount(rng, locale, codec)))
    return "\n".join(lines) + "\n"


def texts_in(rng, label, codec, locales, make, keep=lambda text: True):
    """PER_ENCODING (label, text) for the codec: each text made by make(locale, how many are made
    so far) for a locale drawn in turn, of those the codec holds and keep takes."""
    texts = []
    while len(texts) < PER_ENCODING:
        text = make(rng.choice(locales), len(texts))
        if holds(text, codec) and keep(text):
            texts.append((label, text))
    return texts


def mails_and_lists(rng, used):
    cities, sentences = {}, {}
    for locale in WESTERN + CENTRAL + ["ru"]:
        cities[locale] = [t for t in messages(locale, ["libgweather-4.0-locations"], set()) if len(t) <= 30]
        sentences[locale] = [t for t in messages(locale, SENTENCE_CATALOGS, used(locale))
                             if t[0].isupper() and t.endswith(".") and 30 <= len(t) <= 240 and "\n" not in t]
    people = {"ru": People(["ru"])}
    people.update(dict.fromkeys(WESTERN, People(WESTERN)))
    people.update(dict.fromkeys(CENTRAL, People(CENTRAL)))
    texts, encodings = [], []
    for label, codec, charset, locales in MAIL_ENCODINGS:
        encodings.append((label, codec, label))
        held = {locale: ([s for s in sentences[locale] if holds(s, codec)],
                         [c for c in cities[locale] if holds(c, codec)]) for locale in locales}
        def mail_or_list(locale, count):
            if count % 2:
                return csv_list(rng, locale, codec, held[locale][1], people[locale])
            return mail(rng, locale, codec, charset, held[locale][0], people[locale], named=count % 4 == 0)
        texts += texts_in(rng, label, codec, locales, mail_or_list, lambda text: not text.isascii())
    return [("European mails and CSV lists", encodings, texts)]


# --- Web pages -------------------------------------------------------------

def web_page(rng, locale, charset, headings, paragraphs, named):
    title = rng.choice(headings)
    head = ['<!DOCTYPE html>', '<html lang="%s">' % HTML_LANG.get(locale, locale), '<head>']
    if named:
        head.append(rng.choice(['<meta charset="%s">' % charset,
                                '<meta http-equiv="Content-Type" content="text/html; charset=%s">' % charset]))
    head += ['<meta name="viewport" content="width=device-width, initial-scale=1">',
             '<title>%s</title>' % html.escape(title, quote=False),
             '<link rel="stylesheet" href="/css/site.css">', '</head>', '<body>',
             '<header class="site-header"><a href="/"><img src="/img/logo.png" alt="" width="120" height="40"></a>',
             '<nav><ul>']
    head += ['<li><a href="/%s/%d.html">%s</a></li>' % (locale.lower(), n, html.escape(h, quote=False))
             for n, h in enumerate(rng.sample(headings, 3))]
    body = ['</ul></nav></header>', '<main>', '<h1>%s</h1>' % html.escape(title, quote=False)]
    for section in range(rng.randint(1, 4)):
        if section:
            body.append('<h2 id="s%d">%s</h2>' % (section, html.escape(rng.choice(headings), quote=False)))
        for _ in range(rng.randint(1, 2)):
            body.append('<p>%s</p>' % html.escape(" ".join(rng.sample(paragraphs, rng.randint(1, 3))), quote=False))
    body += ['</main>', '<footer><p>&copy; 2024 <a href="/contact.html">Contact</a></p></footer>',
             '<script src="/js/site.js"></script>', '</body>', '</html>']
    return "\n".join(head + body) + "\n"


def web_pages(rng, used):
    headings, paragraphs = {}, {}
    for locale in ["zh_TW", "zh_CN", "ko", "ja"] + WESTERN + CENTRAL:
        texts = messages(locale, SENTENCE_CATALOGS, used(locale))
        texts = [t for t in texts if t[0].isalpha() and "\n" not in t]   # no option's help nor a table
        headings[locale] = [t for t in texts if 2 <= len(t) <= 30]
        paragraphs[locale] = [t for t in texts if 30 <= len(t) <= 300]
    texts, encodings = [], []
    for label, codec, charset, locales in WEB_ENCODINGS:
        encodings.append((label, codec, label))
        held = {locale: ([h for h in headings[locale] if holds(h, codec)],
                         [p for p in paragraphs[locale] if holds(p, codec)]) for locale in locales}
        def page(locale, count):
            return web_page(rng, locale, charset, *held[locale], named=count % 2 == 0)
        texts += texts_in(rng, label, codec, locales, page)
    return [("web pages", encodings, texts)]


# --- Thai messages ---------------------------------------------------------

def thai_messages(rng, used):
    # Python's cp874 writes the Windows quotes and dashes in 0x80-0x9F, where TIS-620 has
    # none; its tis_620 codec refuses them, so every file is TIS-620 proper.
    texts = [t for t in messages("th", SHORT_CATALOGS + SENTENCE_CATALOGS, used("th")) if holds(t, "tis_620")]
    singles = [t for t in texts if len(t) <= 80]
    picked = rng.sample(singles, min(len(singles), PER_ENCODING + 30))
    return [("Thai messages", [("TIS-620", "tis_620")], [("th", t) for t in picked])]


# --- Very short Japanese records ---------------------------------------------

def jis(text):
    return holds(text, "cp932") and holds(text, "euc_jp")


def japanese_records(rng, existing, half_width):
    """One name or word a line, ended by CR LF, as a form or a database writes its fields."""
    def fresh(word):
        return 1 <= len(word) <= 10 and jis(word)

    people = [(r, w) for r, w, n in skk_words("SKK-JISYO.fullname") if "\u3041" <= r[0] <= "\u3096"]
    names = sorted({w for r, w in people if fresh(w)})
    readings = sorted({half_width(r) for r, w in people if len(half_width(r)) <= 10 and jis(half_width(r))})
    companies = sorted({w.split(" @ ")[0].replace("\u3000", " ").replace("株式会社", "").strip()
                        for r, w, n in skk_words("SKK-JISYO.office.zipcode") if " @ " in w})
    companies = [c for c in companies if fresh(c)]
    words = skk_words("SKK-JISYO.L")
    # The kanji of JIS level 2 stand from 0x989F in code page 932: with one of them two kanji make a rare word.
    rare = sorted({w for r, w, n in words if len(w) == 2 and all("\u4e00" <= c <= "\u9fff" for c in w)
                   and any(c.encode("cp932", "ignore") >= b"\x98\x9f" for c in w) and fresh(w)})
    katakana = sorted({w for r, w, n in skk_words("SKK-JISYO.edict") if 2 <= len(w) <= 10
                       and all("\u30a1" <= c <= "\u30fa" or c == "ー" for c in w) and fresh(w)})
    # Twice as many words are drawn as kept, and those the other kinds already wrote are passed
    # over: looking the few drawn up in their text costs far less than the whole dictionary.
    written = "\n".join(existing)
    texts = []
    for source in [names, readings, rare, katakana, companies]:
        drawn = rng.sample(source, 2 * (PER_ENCODING + 60) // 5)
        texts += [("ja", word + "\r\n") for word in drawn if word not in written][:(PER_ENCODING + 60) // 5]
    rng.shuffle(texts)
    return [("very short Japanese records", [("SHIFT_JIS", "cp932"), ("EUC-JP", "euc_jp")], texts)]


def kinds(rng, used, existing, half_width):
    """The kinds of this module, as detection_corpus.kinds() makes its own: used(locale) gives the
    texts the other kinds take from that locale's catalogs, existing their texts, half_width the
    reading of a word in half-width katakana."""
    used = functools.lru_cache(maxsize=None)(used)
    return (short_texts(rng, used) + documents(rng) + mails_and_lists(rng, used) + web_pages(rng, used)
            + thai_messages(rng, used) + japanese_records(rng, existing, half_width))
