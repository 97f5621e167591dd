#!/usr/bin/env bash
# The manual page of wrdfrq-report: installed beside wrdfrq.1, read as a
# manual page without warnings, with the sections a user looks for, every
# file and figure named, and every option the program's --help lists.
# Usage: report_manual_test.sh BUILD_DIRECTORY REPORT_BINARY
set -u
build_dir=$1
binary=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $1"; exit 1; }

cmake --install "$build_dir" --prefix "$work/prefix" > "$work/log" 2>&1 || { cat "$work/log"; fail "install"; }
page="$work/prefix/share/man/man1/wrdfrq-report.1"
[ -f "$page" ] || fail "no share/man/man1/wrdfrq-report.1"
[ -f "$work/prefix/share/man/man1/wrdfrq.1" ] || fail "wrdfrq.1 is not beside it"

plain() { sed 's/.\x08//g'; }
if command -v man > /dev/null; then
  MANWIDTH=80 man -l "$page" 2> "$work/warnings" | plain > "$work/text" || fail "man cannot show the page"
else
  sed 's/^\.[A-Z]* *//' "$page" > "$work/text"
  : > "$work/warnings"
fi
if command -v groff > /dev/null; then
  groff -man -Tutf8 -ww -z "$page" 2>> "$work/warnings"
fi
[ ! -s "$work/warnings" ] || { cat "$work/warnings"; fail "the page gives warnings"; }

for section in NAME SYNOPSIS DESCRIPTION OPTIONS FIGURES KEYWORDS "HOW WORDS ARE SHOWN" FILES "EXIT STATUS" \
  "SEE ALSO"; do
  grep -qx "$section" "$work/text" || fail "no section $section"
done
# Words broken at line ends are joined before searching.
tr '\n' ' ' < "$work/text" | sed 's/‐ *//g; s/- \{2,\}//g; s/  */ /g' > "$work/joined"
for name in wrdfrq.txt wrdfrq-report.html wrdfrq-report.tsv wrdfrq-report-keywords.tsv wrdfrq-report.xlsx \
  wrdfrq-report-keywords.xlsx "open it, not the tab-separated file, in a spreadsheet" "Zipf exponent" \
  "per million" "type/token ratio" "hapax legomena" "E1 = c(a+b)/(c+d)" "3.84" "log2((a/c) / (b/d))" \
  "half away from zero" "p < A / m" "erfc(sqrt(G2 / 2))" "ln(c + d)" "Yule's K" "U+XXXX" "wrdfrq-segment" "keep_default_na=False" "na.strings=character(0)"; do
  grep -qF -- "$name" "$work/joined" || fail "the page does not name $name"
done
"$binary" --help > "$work/usage" || fail "--help"
for option in $(grep -o -- '--[a-z-]*' "$work/usage" | sort -u); do
  grep -qF -- "$option" "$work/joined" || fail "the page does not describe $option"
done
echo "PASS"
