#!/usr/bin/env bash
# Runs the benchmark on a desktop of its own (the desktop test's session: a
# virtual X display, a window manager, and a session bus that starts the
# accessibility bus on demand, as a screen reader's desktop has), then the
# long-path benchmark beside it, in the Japanese locale with its font.
#
#   run.sh BENCH_CONVERT SAMPLE WORKDIR BIG_MIB HUGE_MIB
#
# First our decoders alone beside encoding_rs (bench_decoders and the peer
# built beside BENCH_CONVERT), on BENCH_DECODE_MIB MiB of each encoding.
set -euo pipefail
grep -m1 'model name' /proc/cpuinfo | sed 's/.*: /machine: /'
echo "$(nproc) cores, $(free -g | awk '/Mem:/ {print $2}') GiB memory, $(uname -r)"
echo
build=$(dirname "$1")
/usr/bin/python3 "$(dirname "$0")/decoders.py" "$build/bench_decoders" "$build/bench-rs/release/bench-encoding-rs" \
    "$(dirname "$2")" "$3" "${BENCH_DECODE_MIB:-256}"
echo
# Which label real text gets, with the detector's name alone and with the second
# look at Japanese text, and the other detectors' guesses beside them (found in
# BENCH_PEERS_DIR, see detection_peers.py); no window needed.
/usr/bin/python3 "$(dirname "$0")/japanese_text.py" "$build/bench_detection" "$3"
echo
# The same on office files of every kind, made from sources of their own.
/usr/bin/python3 "$(dirname "$0")/detection_corpus.py" "$build/bench_detection" "$3"
echo
# What the look after the detector costs on the inputs that cost it most.
/usr/bin/python3 "$(dirname "$0")/costly_inputs.py" "$build/bench_detection" "$3"
echo
session="$(dirname "$0")/../tests/e2e/session.py"
/usr/bin/python3 "$session" x11 "$@"
echo
exec /usr/bin/python3 "$session" x11 env LANG=ja_JP.UTF-8 "$build/bench_longname" 4 32
