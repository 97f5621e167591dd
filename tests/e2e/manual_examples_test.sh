#!/usr/bin/env bash
# The EXAMPLES of doc/wrdfrq.1, read from the page itself (its .nf blocks,
# the page's escapes undone) and run block by block as a shell runs them,
# with the build's three programs first on PATH, in a directory holding a
# raw Chinese text and mytext.txt. The README's first advice, the segmenter's
# one line, must be the page's first example.
# Usage: manual_examples_test.sh BUILD_DIRECTORY MANUAL_PAGE README
set -u
build=$1 page=$2 readme=$3
. "$(dirname "$0")/../shell_test_helpers.sh"
export XDG_CACHE_HOME="$work/cache"

# Each example block of the EXAMPLES section as a script of its own.
sed -n '/^\.SH EXAMPLES$/,/^\.SH /p' "$page" |
  awk -v dir="$work" '
    $0 == ".nf" { n++; inside = 1; next }
    $0 == ".fi" { inside = 0; next }
    inside { gsub(/\\e/, "\\"); gsub(/\\-/, "-"); print > (dir "/example" n ".sh") }'
[ -f "$work/example1.sh" ] && [ -f "$work/example2.sh" ] || { echo "FAIL: fewer than two examples"; exit 1; }
[ ! -f "$work/example3.sh" ] || fail "a third example this test does not check"

first_line=$(head -n 1 "$work/example1.sh")
grep -qF "$first_line" <(sed -n '1,/^## /p' "$readme") ||
  fail "the README's first section does not give the first example, $first_line"

mkdir "$work/run"
cd "$work/run" || exit 1
printf '我们喜欢学习\n我们今天去公园\n我们的老师很好\n' > raw.txt
printf 'one two two three three three\r\n' > mytext.txt
export PATH="$build:$PATH"

bash "$work/example1.sh" > "$work/out1" 2> "$work/err1" || fail "example 1 ended with status $?: $(cat "$work/err1")"
grep -q '我们' TEXT.txt && grep -q ' ' TEXT.txt || fail "example 1: TEXT.txt is not the text cut into words"
[ "$(head -n 1 "$work/out1" | tr -d '\r' | sed 's/ *$//')" = "     3   我们" ] ||
  fail "example 1 shows first: '$(head -n 1 "$work/out1")'"
[ "$(tr -d '\032' < "$work/out1" | wc -l)" -le 10 ] || fail "example 1 shows more than ten words"

bash "$work/example2.sh" > "$work/out2" 2> "$work/err2" || fail "example 2 ended with status $?: $(cat "$work/err2")"
[ "$(head -n 1 wrdfrq.txt | tr -d '\r' | sed 's/ *$//')" = "     3   three" ] ||
  fail "example 2 did not count mytext.txt: '$(head -n 1 wrdfrq.txt)'"
grep -qx "tokens: 6" "$work/out2" || fail "example 2: the summary is not of mytext.txt: $(cat "$work/out2")"
[ -s wrdfrq-report.html ] || fail "example 2 made no wrdfrq-report.html"

finish
