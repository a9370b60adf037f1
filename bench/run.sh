#!/usr/bin/env bash
# Runs the benchmark on a desktop of its own (the desktop test's session: a
# virtual X display, a window manager, and a session bus that starts the
# accessibility bus on demand, as a screen reader's desktop has).
#
#   run.sh BENCH_CONVERT SAMPLE WORKDIR BIG_MIB HUGE_MIB
set -euo pipefail
grep -m1 'model name' /proc/cpuinfo | sed 's/.*: /machine: /'
echo "$(nproc) cores, $(free -g | awk '/Mem:/ {print $2}') GiB memory, $(uname -r)"
echo
# Which label real text gets, with the detector's name alone and with the second
# look at Japanese text; no window needed.
/usr/bin/python3 "$(dirname "$0")/japanese_text.py" "$(dirname "$1")/bench_detection" "$3"
echo
exec /usr/bin/python3 "$(dirname "$0")/../tests/e2e/session.py" x11 "$@"
