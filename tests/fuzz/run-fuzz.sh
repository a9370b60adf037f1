#!/usr/bin/env bash
# Runs every fuzz target for a bounded time: the decoders once per family, so
# that each family gets its share, and the path text, as many at once as there
# are processors. New crashers are kept in tests/fuzz/crashers/ to be
# committed as regression inputs.
#
#   run-fuzz.sh BUILD_DIR SECONDS [TARGET ...]
#
# TARGET is pathtext or a decoder family (utf-8, japanese, ...); all by default.
set -uo pipefail
build=$1
seconds=$2
shift 2
wanted=" ${*:-utf-8 utf-16-32 japanese double-byte-tables single-byte-tables icu-streams iconv-streams pathtext} "
here=$(cd "$(dirname "$0")" && pwd)
fuzz="$build/tests/fuzz"
export ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

declare -A families=(
    [utf-8]="utf-8,ASCII,UTF-8"
    [utf-16-32]="UTF-16,UTF-32"
    [japanese]="EUC-JP,ISO-2022-JP"
    [double-byte-tables]="SHIFT_JIS,EUC-KR,UHC,BIG5"
    [single-byte-tables]="IBM852,IBM855,IBM866,ISO-8859-1,ISO-8859-2,ISO-8859-3,ISO-8859-4,ISO-8859-5,ISO-8859-6,ISO-8859-7,ISO-8859-8,ISO-8859-9,ISO-8859-10,ISO-8859-11,ISO-8859-13,ISO-8859-15,ISO-8859-16,KOI8-R,MAC-CENTRALEUROPE,MAC-CYRILLIC,TIS-620,VISCII,WINDOWS-1250,WINDOWS-1251,WINDOWS-1252,WINDOWS-1253,WINDOWS-1254,WINDOWS-1255,WINDOWS-1256,WINDOWS-1257,WINDOWS-1258"
    [icu-streams]="GB18030,HZ-GB-2312"
    [iconv-streams]="EUC-TW,ISO-2022-CN,ISO-2022-KR"
)

# A name of the decoder table in none of these families (a new row) is fuzzed
# in a family of its own, "other".
all_names=",$(IFS=,; echo "${families[*]}"),"
other=
for name in $(PERNORA_FUZZ_LIST=1 "$fuzz/fuzz_decoders"); do
    [[ $all_names == *",$name,"* ]] || other+=${other:+,}$name
done
[ -z "$other" ] || { families[other]=$other; wanted+="other "; }

# run TARGET LABEL: fuzzes for the time given and writes one line of figures
# to BUILD_DIR/fuzz-LABEL.result.
run() {
    local target=$1 label=$2 corpus="$build/fuzz-corpus/$1-${2//\//-}" crashers="$here/crashers/$1"
    local log="$build/fuzz-${label//\//-}.log"
    mkdir -p "$corpus" "$crashers"
    cp -n "$here/corpus/$target"/* "$corpus/" 2>/dev/null
    "$fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$crashers/" \
        "$corpus" > "$log" 2>&1
    local status=$?
    local runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    printf '%-30s %12s inputs %6s s  %s\n' "$label" "${runs:-?}" "$seconds" \
        "$([ $status -eq 0 ] && echo 'no failure' || echo "FAILED, see $log")" > "${log%.log}.result"
}

jobs_at_once=$(nproc)
labels=()
for family in utf-8 utf-16-32 japanese double-byte-tables single-byte-tables icu-streams iconv-streams other pathtext; do
    [[ $wanted == *" $family "* && ( $family == pathtext || -n ${families[$family]:-} ) ]] || continue
    if [ "$family" = pathtext ]; then
        run fuzz_pathtext pathtext &
        labels+=(pathtext)
    else
        PERNORA_FUZZ_NAMES=${families[$family]} run fuzz_decoders "decoders/$family" &
        labels+=("decoders/$family")
    fi
    while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do wait -n; done
done

wait
failed=0
printf '%-30s %19s %8s  %s\n' "target" "" "time" "result"
for label in "${labels[@]}"; do
    result="$build/fuzz-${label//\//-}.result"
    cat "$result"
    grep -q FAILED "$result" && failed=1
done
exit $failed
