"""The other detectors whose guesses stand beside the program's label in the
detection figures: how each is run over a whole set at once, and which of the
program's labels its names stand for.

Each runs as one process over every file (a process a file would time the
start-up, not the guessing) and gives one name a file. The npm packages are
looked for in BENCH_PEERS_DIR/node_modules, where `make bench-deps` installs
them; that folder is the "bench-peers" folder beside BENCH_DETECTION unless the
variable names another. A peer that is not there is left out, with a line
saying why.
"""
import os
import re
import shutil
import subprocess
import sys
import time
from collections import Counter
from concurrent.futures import ThreadPoolExecutor

# Which of the program's labels a peer's name stands for, by the name in lower
# case without "-", "_" and spaces: the peers write the same names in every
# spelling (Python's codec names, IANA's, their own). "-" is no encoding: the
# file is read as the program reads a file it has no name for.
LABELS = {
    "ascii": "-", "usascii": "-", "binary": "-",
    "utf8": "UTF-8", "utf8sig": "UTF-8",
    "utf16": "UTF-16", "utf16le": "UTF-16LE", "utf16be": "UTF-16BE",
    "utf32": "UTF-32", "utf32le": "UTF-32LE", "utf32be": "UTF-32BE",
    # Code page 932 is what the program decodes every Shift_JIS with.
    "shiftjis": "SHIFT_JIS", "cp932": "SHIFT_JIS", "windows31j": "SHIFT_JIS", "mskanji": "SHIFT_JIS",
    "shiftjis2004": "SHIFT_JIS", "shiftjisx0213": "SHIFT_JIS",
    "eucjp": "EUC-JP", "cp51932": "EUC-JP", "eucjpms": "EUC-JP", "eucjis2004": "EUC-JP", "eucjisx0213": "EUC-JP",
    "iso2022jp": "ISO-2022-JP", "iso2022jp1": "ISO-2022-JP", "iso2022jp2": "ISO-2022-JP",
    "iso2022jp2004": "ISO-2022-JP", "iso2022jpext": "ISO-2022-JP",
    # GB2312 and GBK files are read as GB18030, which holds both byte for byte.
    "gb2312": "GB18030", "gbk": "GB18030", "cp936": "GB18030", "gb18030": "GB18030",
    # Big5-HKSCS shares Big5's common characters; the program knows Big5 alone.
    "big5": "BIG5", "cp950": "BIG5", "big5hkscs": "BIG5",
    "euckr": "EUC-KR", "cp949": "UHC", "uhc": "UHC", "johab": "JOHAB",
    "euctw": "EUC-TW", "hz": "HZ-GB-2312", "hzgb2312": "HZ-GB-2312",
    "iso2022kr": "ISO-2022-KR", "iso2022cn": "ISO-2022-CN",
    "tis620": "TIS-620", "cp874": "TIS-620", "windows874": "TIS-620", "iso885911": "TIS-620",
    "latin1": "ISO-8859-1", "l1": "ISO-8859-1", "latin2": "ISO-8859-2", "l2": "ISO-8859-2",
    # ICU tells visual from logical Hebrew, which decode alike.
    "iso88598i": "ISO-8859-8",
    "koi8r": "KOI8-R", "koi8u": "KOI8-U",
    "maccyrillic": "MAC-CYRILLIC", "xmaccyrillic": "MAC-CYRILLIC",
    "maclatin2": "MAC-CENTRALEUROPE", "maccentraleurope": "MAC-CENTRALEUROPE", "xmacce": "MAC-CENTRALEUROPE",
    "macroman": "MACINTOSH", "macintosh": "MACINTOSH", "maciceland": "MAC-IS",
    "cp852": "IBM852", "ibm852": "IBM852", "cp855": "IBM855", "ibm855": "IBM855",
    "cp865": "IBM865", "ibm865": "IBM865", "cp866": "IBM866", "ibm866": "IBM866",
    # Kazakh and Tajik code pages, as glibc names them.
    "kz1048": "RK1048", "ptcp154": "PT154",
}
# The ISO 8859 parts and the Windows code pages, in every spelling.
LABELS.update({"iso8859%d" % n: "ISO-8859-%d" % n for n in (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16)})
LABELS.update({prefix + "125%d" % n: "WINDOWS-125%d" % n for prefix in ("cp", "windows") for n in range(9)})


def squeezed(name):
    return re.sub(r"[-_ ]", "", name.lower())


class PeerMissing(Exception):
    """Why a peer cannot be run here."""


def run_pass(command, paths, **options):
    """The first line (the peer's version) and the names a command prints for the paths on its input."""
    done = subprocess.run(command, input="".join(p + "\n" for p in paths), capture_output=True, text=True,
                          **options)
    lines = done.stdout.splitlines()
    if done.returncode != 0 or len(lines) != len(paths) + 1:
        said = done.stderr.strip().splitlines()
        raise PeerMissing(said[-1] if said else "exit status %d, %d names for %d files" % (
            done.returncode, len(lines) - 1, len(paths)))
    return lines[0], lines[1:]


# A peer's pass prints its version, then a name a file, "-" for none, and "!"
# and the error's kind where it failed on the file, so that one file does not
# cost the figure of every other.
PYTHON_PASS = """
import sys
%s
print(%s)
for path in sys.stdin.read().splitlines():
    try:
        with open(path, "rb") as f:
            data = f.read()
        name = %s
    except Exception as error:
        name = "!" + type(error).__name__
    print(name or "-")
"""

NODE_PASS = """
const fs = require("fs");
const path = require("path");
const peer = require(process.argv[1]);
const own = JSON.parse(fs.readFileSync(path.join(process.argv[2], process.argv[1], "package.json")));
console.log(own.version);
const names = [];
for (const file of fs.readFileSync(0, "utf8").split("\\n").filter(Boolean)) {
    try {
        names.push(%s || "-");
    } catch (error) {
        names.push("!" + (error.code || error.name));
    }
}
console.log(names.join("\\n"));
"""


def python_peer(imports, version, guess):
    def run(paths, _):
        return run_pass([sys.executable, "-c", PYTHON_PASS % (imports, version, guess)], paths)
    return run


def node_peer(package, guess):
    def run(paths, folder):
        if not shutil.which("node"):
            raise PeerMissing("node is not installed")
        modules = os.path.join(folder, "node_modules")
        if not os.path.isdir(os.path.join(modules, package)):
            raise PeerMissing("%s is not in %s" % (package, modules))
        return run_pass(["node", "-e", NODE_PASS % guess, package, modules], paths,
                        env=dict(os.environ, NODE_PATH=modules))
    return run


def nkf(paths, _):
    if not shutil.which("nkf"):
        raise PeerMissing("nkf is not installed")
    version = subprocess.run(["nkf", "--version"], capture_output=True, text=True).stdout.split()
    guesses = {}
    # nkf takes its files as arguments: some hundreds a call keep within the system's limit.
    for start in range(0, len(paths), 500):
        chunk = paths[start:start + 500]
        out = subprocess.run(["nkf", "--guess"] + chunk, capture_output=True, text=True).stdout
        for line in out.splitlines():
            path, _, guess = line.rpartition(": ")
            # Of a single file nkf prints the guess alone, without the file's name.
            guesses[path if len(chunk) > 1 else chunk[0]] = guess.split(" ")[0]
    return version[version.index("Version") + 1] if "Version" in version else "?", \
        [guesses.get(path, "!no guess") for path in paths]


ICU_GUESS = """
import icu

def guess(data):
    try:
        return icu.CharsetDetector(data).detect().getName()
    except icu.ICUError as error:
        # U_INVALID_CHAR_FOUND is ICU's word for no charset matching at all (a file of two or three bytes).
        if error.args[0] == 10:
            return None
        raise
"""


# Each peer: the short name its column is headed with, what it is, how it is
# run, and names of its own the table above does not hold.
PEERS = [
    ("nkf -g", "nkf", nkf, {}),
    ("enc-jp", "encoding-japanese", node_peer("encoding-japanese", "peer.detect(fs.readFileSync(file))"),
     # JIS is its ISO-2022-JP; UNICODE is said of JavaScript strings alone.
     {"jis": "ISO-2022-JP", "sjis": "SHIFT_JIS", "unicode": "-"}),
    ("jschardet", "jschardet", node_peer("jschardet", "peer.detect(fs.readFileSync(file)).encoding"), {}),
    ("chardet", "chardet", python_peer("import chardet", "chardet.__version__",
                                       "chardet.detect(data)['encoding']"), {}),
    ("ch-norm", "charset_normalizer",
     python_peer("import charset_normalizer", "charset_normalizer.__version__",
                 "getattr(charset_normalizer.from_bytes(data).best(), 'encoding', None)"), {}),
    ("ICU", "ICU", python_peer(ICU_GUESS, "'%s (PyICU %s)' % (icu.ICU_VERSION, icu.VERSION)", "guess(data)"),
     # ICU's EBCDIC names carry the direction of the Arabic or Hebrew text.
     {"ibm420ltr": "IBM420", "ibm420rtl": "IBM420", "ibm424ltr": "IBM424", "ibm424rtl": "IBM424"}),
]


class Guesses:
    """One peer's labels for the files, in their order, and what its run showed."""

    def __init__(self, heading, title, version, names, own, seconds):
        self.heading, self.title, self.version, self.seconds = heading, title, version, seconds
        self.labels, self.unknown, self.failed = [], Counter(), Counter()
        for name in names:
            if name == "-":
                self.labels.append(name)
                continue
            if name.startswith("!"):
                # No decoder is called "?", so the file counts as wrong.
                self.failed[name[1:]] += 1
                self.labels.append("?")
                continue
            label = own.get(squeezed(name)) or LABELS.get(squeezed(name))
            if label is None:
                # A name of neither table goes to the decoders as it is: glibc knows most by their usual names.
                label = re.sub(r"\s", "", name)
                self.unknown[name] += 1
            self.labels.append(label)


def chosen_peers():
    """The peers BENCH_PEERS names, by their column headings separated by commas (empty for none), or all."""
    names = os.environ.get("BENCH_PEERS")
    if names is None:
        return PEERS
    wanted = {name.strip() for name in names.split(",") if name.strip()}
    return [peer for peer in PEERS if peer[0] in wanted or peer[1] in wanted]


def peer_guesses(paths, tool):
    """Guesses of every peer that runs here, and a line for each that does not."""
    folder = os.environ.get("BENCH_PEERS_DIR") or os.path.join(os.path.dirname(tool), "bench-peers")
    folder = os.path.abspath(folder)
    peers = chosen_peers()

    def timed(run):
        start = time.monotonic()
        try:
            return run(paths, folder), time.monotonic() - start
        except (PeerMissing, OSError) as error:
            return error, None

    # Side by side, each a process of its own: the set takes as long as the slowest
    # peer (charset_normalizer, minutes on the larger set) rather than all of them.
    with ThreadPoolExecutor(max(1, len(peers))) as pool:
        runs = list(pool.map(timed, [run for _, _, run, _ in peers]))
    found, missing = [], []
    for (heading, title, _, own), (outcome, seconds) in zip(peers, runs):
        if seconds is None:
            missing.append("%s left out: %s" % (title, outcome))
        else:
            found.append(Guesses(heading, title, *outcome, own, seconds))
    return found, missing


def report(peers, missing, files):
    """Lines on the peers: versions and times, their names no table holds, the files they failed on."""
    lines = ["peers over the %d files (versions, seconds of each whole run, all at once): %s" % (
        files, ", ".join("%s %s %.1f s" % (p.title, p.version, p.seconds) for p in peers))] if peers else []
    for peer in peers:
        if peer.unknown:
            lines.append("%s's names of no table, given to the decoders as they are: %s" % (
                peer.title, ", ".join("%s (%d)" % item for item in sorted(peer.unknown.items()))))
        if peer.failed:
            lines.append("%s failed on %d files: %s" % (peer.title, sum(peer.failed.values()), ", ".join(
                "%s (%d)" % item for item in sorted(peer.failed.items()))))
    return lines + missing
