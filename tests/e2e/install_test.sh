#!/usr/bin/env bash
# `cmake --install` of the build under test, once under a prefix and once
# staged into a DESTDIR: the program and its manual page land where they
# belong, and the page reads as a manual page with every section a user
# looks for.
# Usage: install_test.sh BUILD_DIRECTORY
set -u
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $1"; exit 1; }

cmake --install "$build_dir" --prefix "$work/prefix" > "$work/log" 2>&1 || { cat "$work/log"; fail "install under a prefix"; }
DESTDIR="$work/stage" cmake --install "$build_dir" --prefix /usr/local > "$work/log" 2>&1 ||
  { cat "$work/log"; fail "install into a DESTDIR"; }

for root in "$work/prefix" "$work/stage/usr/local"; do
  for program in wrdfrq wrdfrq-report; do
    [ -x "$root/bin/$program" ] || fail "no $root/bin/$program"
  done
  [ -f "$root/share/man/man1/wrdfrq.1" ] || fail "no $root/share/man/man1/wrdfrq.1"
  # The segmenter finds its modules and its table relative to itself.
  out=$(printf '\xe4\xb8\xad\xe6\x96\x87 ok\n' | "$root/bin/wrdfrq-segment" --chars 2>&1) ||
    fail "$root/bin/wrdfrq-segment: $out"
  [ "$out" = "$(printf '\xe4\xb8\xad \xe6\x96\x87 ok')" ] || fail "$root/bin/wrdfrq-segment wrote '$out'"
done
page="$work/prefix/share/man/man1/wrdfrq.1"

# The page as a reader sees it: through man when there is one, else groff,
# else its source.
# Bold and underline by overstriking are taken out, as col -b would.
plain() { sed 's/.\x08//g'; }
if command -v man > /dev/null; then
  MANWIDTH=80 man -l "$page" 2> "$work/warnings" | plain > "$work/text" || fail "man cannot show the page"
elif command -v groff > /dev/null; then
  groff -man -Tutf8 -P-cbou "$page" 2> "$work/warnings" | plain > "$work/text" ||
    fail "groff cannot format the page"
else
  sed 's/^\.SH *//; /^[A-Z ]*"*$/s/"//g' "$page" > "$work/text"
  : > "$work/warnings"
fi
if command -v groff > /dev/null; then
  groff -man -Tutf8 -ww -z "$page" 2>> "$work/warnings"
fi
[ ! -s "$work/warnings" ] || { cat "$work/warnings"; fail "the page gives warnings"; }

for section in NAME SYNOPSIS DESCRIPTION "THE DIALOGUE" FILES "PIPED USE" ENVIRONMENT "EXIT STATUS" LIMITS \
  EXAMPLES "SEE ALSO"; do
  grep -qx "$section" "$work/text" || fail "no section $section"
done
# SEE ALSO names both companion programs' pages.
for companion in wrdfrq-report wrdfrq-segment; do
  sed -n '/^SEE ALSO$/,$p' "$work/text" | grep -qF "$companion(1)" || fail "SEE ALSO does not name $companion(1)"
done
# Every file the program reads or writes is named.
for name in TEXT.txt stopword.txt wrdfrq.txt words.dbf wrdfrq.dbf temp.dbf stopword.dbf nr.ntx word.ntx \
  wrdfrq.ntx freq.ntx; do
  grep -qF "$name" "$work/text" || fail "the page does not name $name"
done
echo "PASS"
