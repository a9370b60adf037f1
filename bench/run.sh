#!/usr/bin/env bash
# Runs the benchmark on a desktop of its own (the desktop test's session: a
# virtual X display, a window manager, and a session bus that starts the
# accessibility bus on demand, as a screen reader's desktop has), then the
# long-name benchmark beside it, in the Japanese locale with its font.
#
#   run.sh BENCH_CONVERT SAMPLE WORKDIR BIG_MIB HUGE_MIB
set -euo pipefail
grep -m1 'model name' /proc/cpuinfo | sed 's/.*: /machine: /'
echo "$(nproc) cores, $(free -g | awk '/Mem:/ {print $2}') GiB memory, $(uname -r)"
echo
session="$(dirname "$0")/../tests/e2e/session.py"
/usr/bin/python3 "$session" x11 "$@"
echo
exec /usr/bin/python3 "$session" x11 env LANG=ja_JP.UTF-8 "$(dirname "$1")/bench_longname" 100 1024
