#!/usr/bin/env python3
"""What the look after the detector costs on the inputs that cost it most, beside
uchardet on the same bytes: one accented letter over and over (bytes 0x8E,
which uchardet names WINDOWS-1252 while they are valid Shift_JIS), the
pattern the fuzzer found too slow (fuzz_longtext), and a bank transfer file
whose records have no line feed between them, beside the same records with
CR LF.

    costly_inputs.py BENCH_DETECTION WORKDIR

The inputs are made in WORKDIR/costly-inputs, each timed by `bench_detection`
in a fresh process, the best of three.
"""
import os
import random
import subprocess
import sys

RUNS = 3


def repeated(pattern, size):
    return (pattern * (size // len(pattern) + 1))[:size]


def records(size, between):
    """Records of 120 bytes in Shift_JIS as banks take transfers: digits, names in
    half-width katakana, spaces; the same on every run."""
    rng = random.Random(34)
    kana = [chr(c) for c in range(0xFF71, 0xFF9D)]

    def name(width):
        words = ["".join(rng.choice(kana) for _ in range(rng.randint(2, 6))) for _ in range(2)]
        return " ".join(words)[:width].ljust(width)

    out = bytearray()
    while len(out) < size:
        record = "2%04d%s%03d%s1%07d%s%010d0" % (rng.randrange(10000), name(15), rng.randrange(1000), name(15),
                                                  rng.randrange(10 ** 7), name(30), rng.randrange(10 ** 10))
        out += record.encode("cp932").ljust(120) + between
    return bytes(out[:size])


def inputs():
    kib, mb = 1024, 1000 * 1000
    return [
        ("0x8E (Ž) x 16 KiB", repeated(b"\x8e", 16 * kib)),
        ("0x8E (Ž) x 64 KiB", repeated(b"\x8e", 64 * kib)),
        ("0x8E (Ž) x 256 KiB", repeated(b"\x8e", 256 * kib)),
        ("fuzz_longtext's, 31 KiB", repeated(b"\xe5\xdb\xb8\xdb\xcf\xde\xdc\xdc", 31 * kib)),
        ("transfer records, 96 MB, no LF", records(96 * mb, b"")),
        ("transfer records, 96 MB, CR LF", records(96 * mb, b"\r\n")),
    ]


def best_times(tool, path):
    """uchardet's and the look's seconds on the file, each the best of the runs."""
    times = []
    for _ in range(RUNS):
        out = subprocess.run([tool], input="%s\tSHIFT_JIS\n" % path, capture_output=True, text=True, check=True)
        rows = out.stdout.splitlines()
        times.append((tuple(map(float, rows[-1].split()[1:])), rows[0].split("\t")[1:3]))
    return min(t[0][0] for t in times), min(t[0][1] for t in times), times[0][1]


def main():
    tool, workdir = os.path.abspath(sys.argv[1]), os.path.join(sys.argv[2], "costly-inputs")
    os.makedirs(workdir, exist_ok=True)
    print("The look after the detector on the inputs that cost it most, in a fresh process each, best of %d\n" % RUNS)
    print("%-32s | %-14s %-12s | %10s | %8s | %6s" % ("input", "uchardet", "label", "uchardet s", "look s", "ratio"))
    for number, (name, data) in enumerate(inputs()):
        path = os.path.join(workdir, "%02d" % number)
        with open(path, "wb") as f:
            f.write(data)
        detector, look, (detected, chosen) = best_times(tool, path)
        print("%-32s | %-14s %-12s | %10.3f | %8.3f | %6.2f" % (name, detected, chosen, detector, look,
                                                                look / detector))
        os.remove(path)
    print("\nratio: the look / uchardet over the same bytes")


if __name__ == "__main__":
    main()
