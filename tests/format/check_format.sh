#!/usr/bin/env bash
# Checks that the C++ sources are laid out as .clang-format says, by the
# clang-format version it is written for: lists each file it would change and
# shows what it would change. With --write, rewrites those files instead.
# The files are the committed C++ sources (git ls-files), less the generated
# tables, which their scripts write.
#
#   check_format.sh [--write]
#
# CLANG_FORMAT   the program (clang-format-19); another version lays the same
#                sources out otherwise, so the check is skipped (exit 77) where
#                that version is missing, and --write refuses to run.
set -euo pipefail
cd "$(dirname "$0")/../.."
version=19
clang_format=${CLANG_FORMAT:-clang-format-$version}
write=false
case ${1:-} in
    --write) write=true ;;
    '') ;;
    *) echo "usage: $0 [--write]" >&2; exit 2 ;;
esac

# skip REASON: a skipped check, or a refused rewrite.
skip() {
    if $write; then echo "cannot format: $1" >&2; exit 1; fi
    echo "skipped: $1"
    exit 77
}
command -v "$clang_format" > /dev/null ||
    skip "$clang_format is not installed (apt-get install clang-format-$version)"
[[ $("$clang_format" --version) == *" version $version."* ]] ||
    skip "$clang_format is not clang-format $version: $("$clang_format" --version)"
git rev-parse --is-inside-work-tree > /dev/null 2>&1 || skip "not a git checkout: no list of the committed sources"

# The generated tables of src/detection, written by the .py beside each.
generated=(':(exclude)src/detection/*.inc')
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.inc' "${generated[@]}")

# Two at a time, fifty files each: clang-format takes a while to start.
checkout=$(pwd)
format_in_place() {
    xargs -0 -n 50 -P 2 "$clang_format" -i --style="file:$checkout/.clang-format"
}
if $write; then
    printf '%s\0' "${files[@]}" | format_in_place
    exit 0
fi

# The files are laid out in a copy, which is then compared with them.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp --parents -t "$scratch" -- "${files[@]}"
(cd "$scratch" && printf '%s\0' "${files[@]}" | format_in_place)
differing=()
for file in "${files[@]}"; do
    if ! cmp -s "$file" "$scratch/$file"; then
        differing+=("$file")
        diff -u --label "a/$file" --label "b/$file" "$file" "$scratch/$file" >> "$scratch/.diff" || true
    fi
done
if [ ${#differing[@]} -eq 0 ]; then
    echo "ok - the ${#files[@]} C++ sources are as $clang_format lays them out"
    exit 0
fi
echo "not ok - ${#differing[@]} of the ${#files[@]} C++ sources are not as $clang_format lays them out:"
printf '  %s\n' "${differing[@]}"
echo "What it would change (the first 200 lines of it):"
head -n 200 "$scratch/.diff"
echo "\`make format\` rewrites them; a table laid out by hand stands between"
echo "\"// clang-format off\" and \"// clang-format on\" (HACKING.md, \"Formatting\")."
exit 1
