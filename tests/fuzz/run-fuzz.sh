#!/usr/bin/env bash
# Runs every fuzz target for a bounded time: the decoders once per family of
# the decoder table, so that each family gets its share, the path text, the
# check for Japanese text, the labels of long text and the rule for Unicode
# before the detector, as many at once as there are processors. New
# crashers are kept in tests/fuzz/crashers/ to be committed as regression inputs.
#
#   run-fuzz.sh BUILD_DIR SECONDS [TARGET ...]
#
# TARGET is pathtext, japanesetext, longtext, unicodetext or a family as `decode_file --list` shows
# it (utf-8, iconv-table, ...); all by default.
set -uo pipefail
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
fuzz="$build/tests/fuzz"
export ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The families and their names, from the table itself, in its order.
table=$("$build/tests/decode_file" --list) || exit 1
families=$(awk '!seen[$2]++ { printf "%s ", $2 }' <<< "$table")
# The targets that run once, each named for fuzz_NAME.
single="pathtext japanesetext longtext unicodetext"
wanted=" ${*:-$families $single} "
for target in $wanted; do
    [[ " $families $single " == *" $target "* ]] || { echo "no fuzz target or family $target" >&2; exit 2; }
done

# The detection reads whole files, and what it costs must grow no faster than
# they do: its targets take inputs up to 64 KiB from the first run on, and each
# must finish within a time and a memory that a cost linear in its size keeps to.
detection_limits=(-max_len=65536 -len_control=0 -timeout=2 -rss_limit_mb=1024)

# run TARGET LABEL [FAMILY]: fuzzes for the time given and writes one line of
# figures to BUILD_DIR/fuzz-LABEL.result.
run() {
    local target=$1 label=$2 family=${3:-} corpus="$build/fuzz-corpus/$1-${2//\//-}" crashers="$here/crashers/$1"
    local log="$build/fuzz-${label//\//-}.log" names= limits=()
    case $target in fuzz_japanesetext | fuzz_longtext | fuzz_unicodetext) limits=("${detection_limits[@]}") ;; esac
    mkdir -p "$corpus" "$crashers"
    cp -n "$here/corpus/$target"/* "$corpus/" 2>/dev/null
    if [ -n "$family" ]; then
        # Each name of the family starts with one input of its own, so that a new
        # row is fuzzed before anyone writes it a seed.
        names=$(awk -v family="$family" '$2 == family { print $1 }' <<< "$table")
        for name in $names; do
            printf '%s\n\001text, テキスト\r\n\x80\xff' "$name" > "$corpus/row-$name"
        done
    fi
    PERNORA_FUZZ_FAMILY=$family "$fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 "${limits[@]}" \
        -artifact_prefix="$crashers/" "$corpus" > "$log" 2>&1
    local status=$?
    local runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    printf '%-28s %12s inputs %6s s  %-10s %s\n' "$label" "${runs:-?}" "$seconds" \
        "$([ $status -eq 0 ] && echo 'no failure' || echo "FAILED, see $log")" "$(echo $names)" > "${log%.log}.result"
}

jobs_at_once=$(nproc)
labels=()
for target in $families $single; do
    [[ $wanted == *" $target "* ]] || continue
    if [[ " $single " == *" $target "* ]]; then
        run "fuzz_$target" "$target" &
        labels+=("$target")
    else
        run fuzz_decoders "decoders/$target" "$target" &
        labels+=("decoders/$target")
    fi
    while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do wait -n; done
done

wait
failed=0
printf '%-28s %19s %8s  %-10s %s\n' "target" "" "time" "result" "names"
for label in "${labels[@]}"; do
    result="$build/fuzz-${label//\//-}.result"
    cat "$result"
    grep -q FAILED "$result" && failed=1
done
exit $failed
