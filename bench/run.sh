#!/usr/bin/env bash
# Runs the benchmark on a desktop of its own: a virtual X display, a window
# manager, and a session bus that starts the accessibility bus on demand, as a
# screen reader's desktop has.
#
#   run.sh BENCH_CONVERT SAMPLE WORKDIR BIG_MIB HUGE_MIB
set -euo pipefail
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$number_file" > /dev/null 2>&1 &
xvfb=$!
until [ -s "$number_file" ]; do sleep 0.1; done
export DISPLAY=:$(cat "$number_file") LANG=C.UTF-8 XDG_RUNTIME_DIR=$(mktemp -d)
rm -f "$number_file"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
eval "$(dbus-launch --sh-syntax)"
openbox > /dev/null 2>&1 &
openbox=$!
trap 'kill $openbox $DBUS_SESSION_BUS_PID $xvfb 2> /dev/null; rm -rf "$XDG_RUNTIME_DIR"' EXIT
sleep 1

grep -m1 'model name' /proc/cpuinfo | sed 's/.*: /machine: /'
echo "$(nproc) cores, $(free -g | awk '/Mem:/ {print $2}') GiB memory, $(uname -r)"
echo
"$@"
