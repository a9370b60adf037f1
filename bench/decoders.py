#!/usr/bin/env python3
"""Our decoders beside encoding_rs (Firefox's) on the same real text.

For each family, the sample text in that language is written in the encoding
(by iconv, with transliteration where the encoding lacks a character),
repeated to MIB mebibytes, and decoded by bench_decoders and by
bench-encoding-rs in turns, ROUNDS rounds in each process and two processes a
side; the best CPU time counts. The outputs of both are compared byte for byte.
Then the same for the encodings encoding_rs lacks, beside the glibc or ICU
converter that decoded them before they had decoders of ours, on text written
by the differential check's encoders.

    decoders.py BENCH_DECODERS BENCH_ENCODING_RS SAMPLE_DIR WORKDIR MIB [ROUNDS]
"""
import filecmp
import os
import subprocess
import sys

# Row label, our table's name, encoding_rs's label, sample, iconv's name, mark before the text.
FAMILIES = [
    ("GB18030", "GB18030", "gb18030", "zh", "GB18030", b""),
    ("UTF-16LE", "UTF-16", "utf-16le", "ja", "UTF-16LE", b"\xff\xfe"),
    ("UTF-16BE", "UTF-16", "utf-16be", "ja", "UTF-16BE", b"\xfe\xff"),
    ("EUC-JP", "EUC-JP", "euc-jp", "ja", "EUC-JP-MS", b""),
    ("SHIFT_JIS", "SHIFT_JIS", "shift_jis", "ja", "CP932", b""),
    ("ISO-2022-JP", "ISO-2022-JP", "iso-2022-jp", "ja", "ISO-2022-JP", b""),
    ("UTF-8 (Japanese)", "UTF-8", "utf-8", "ja", "UTF-8", b""),
    ("BIG5", "BIG5", "big5", "zh", "CP950", b""),
    ("UHC", "UHC", "euc-kr", "ko", "CP949", b""),
    ("WINDOWS-1251", "WINDOWS-1251", "windows-1251", "ru", "CP1251", b""),
    ("WINDOWS-1252", "WINDOWS-1252", "windows-1252", "fr", "CP1252", b""),
]


# Row label, our table's name, the converter to compare with, sample, the
# differential check's encoder for the name.
STREAM_FAMILIES = [
    ("ISO-2022-CN", "ISO-2022-CN", "iconv:ISO-2022-CN-EXT", "zh"),
    ("ISO-2022-KR", "ISO-2022-KR", "iconv:ISO-2022-KR", "ko"),
    ("HZ-GB-2312", "HZ-GB-2312", "icu:HZ", "zh"),
    ("EUC-TW", "EUC-TW", "iconv:EUC-TW", "zh"),
]


def checks_encoding(sample_dir, sample, name):
    """The sample as the differential check writes it in the name's encoding,
    with ? for what the encoding lacks."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
    import differential
    with open(os.path.join(sample_dir, "sample-%s.txt" % sample), encoding="utf-8") as f:
        text = f.read()
    encoder = differential.ENCODERS[name]
    known = set(differential.repertoire(encoder))
    return differential.encode(encoder, "".join(c if c in known or c == "\n" else "?" for c in text))


def encoded_sample(sample_dir, sample, iconv_name):
    path = os.path.join(sample_dir, "sample-%s.txt" % sample)
    with open(path, "rb") as f:
        text = f.read()
    return subprocess.run(["iconv", "-f", "UTF-8", "-t", iconv_name + "//TRANSLIT"], input=text,
                          capture_output=True, check=True).stdout


def make_input(workdir, label, data, mark, mib):
    path = os.path.join(workdir, "decode-%s.bin" % label.split()[0])
    size = mib << 20
    if not os.path.exists(path) or os.path.getsize(path) != len(mark) + size // len(data) * len(data):
        with open(path, "wb") as f:
            f.write(mark + data * (size // len(data)))
    return path


def timed(command):
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout.split()
    return float(out[0])


def compare(path, label, ours, name, peer, peer_name, rounds):
    """Times both in turns and prints the table's row."""
    out_ours, out_peer = path + ".ours", path + ".peer"
    best_ours = timed([ours, rounds, name, path, out_ours])
    best_peer = timed([peer, rounds, peer_name, path, out_peer])
    best_ours = min(best_ours, timed([ours, rounds, name, path]))
    best_peer = min(best_peer, timed([peer, rounds, peer_name, path]))
    same = "same" if filecmp.cmp(out_ours, out_peer, shallow=False) else "differs"
    os.remove(out_ours)
    os.remove(out_peer)
    size = os.path.getsize(path) / 1e6
    print("| %s | %.3f | %.0f | %.3f | %.0f | %.2f | %s |" % (
        label, best_ours, size / best_ours, best_peer, size / best_peer, best_peer / best_ours, same), flush=True)


def main():
    ours, peer, sample_dir, workdir, mib = sys.argv[1:6]
    rounds = sys.argv[6] if len(sys.argv) > 6 else "3"
    mib = int(mib)
    os.makedirs(workdir, exist_ok=True)
    print("Decoders alone, %d MiB of each, CPU time, best of 2 x %s rounds a side;" % (mib, rounds))
    print("MB/s of input; ratio: pernora's speed / encoding_rs's (goal >= 1)\n")
    print("| encoding | pernora s | pernora MB/s | encoding_rs s | encoding_rs MB/s | ratio | output |")
    print("|---|---:|---:|---:|---:|---:|---|")
    for label, name, rs_label, sample, iconv_name, mark in FAMILIES:
        path = make_input(workdir, label, encoded_sample(sample_dir, sample, iconv_name), mark, mib)
        compare(path, label, ours, name, peer, rs_label, rounds)
    print("\nThe encodings encoding_rs lacks, beside the converter that decoded them before;")
    print("ratio: pernora's speed / the converter's\n")
    print("| encoding | pernora s | pernora MB/s | converter s | converter MB/s | ratio | output |")
    print("|---|---:|---:|---:|---:|---:|---|")
    for label, name, converter, sample in STREAM_FAMILIES:
        path = make_input(workdir, label, checks_encoding(sample_dir, sample, name), b"", mib)
        compare(path, "%s (%s)" % (label, converter), ours, name, ours, converter, rounds)


if __name__ == "__main__":
    main()
