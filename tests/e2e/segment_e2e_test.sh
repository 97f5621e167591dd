#!/usr/bin/env bash
# Raw Chinese text (the sample with the blanks beside its Chinese taken out,
# as such text is written; English keeps its blanks) through
# wrdfrq-segment, then wrdfrq in piped mode, then wrdfrq-report: every token
# the segmenter wrote is counted; words are mostly of one to four
# characters and none is cut at 50 bytes; with --chars every CJK token is
# one character.
# Usage: segment_e2e_test.sh SEGMENT WRDFRQ WRDFRQ_REPORT SAMPLE_DIR PYTHON
set -u
segment=$1 wrdfrq=$2 report=$3 sample=$4 python=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $1"; exit 1; }
export XDG_CACHE_HOME="$work/cache"

"$python" -c '
import re, sys
text = open(sys.argv[1], encoding="utf-8", newline="").read()
open(sys.argv[2], "w", encoding="utf-8", newline="").write(re.sub(r" +(?=[^\x00-\x7f])|(?<=[^\x00-\x7f]) +", "", text))
' "$sample/TEXT.txt" "$work/raw.txt" || fail "the raw text"
grep -q '你好世界' "$work/raw.txt" || fail "the raw text keeps blanks between Chinese words"

for mode in words chars; do
  dir="$work/$mode"
  mkdir "$dir"
  options=()
  [ "$mode" = chars ] && options=(--chars)
  status=0
  "$segment" "${options[@]}" "$work/raw.txt" "$dir/TEXT.txt" 2> "$work/segment.err" || status=$?
  [ $status -eq 0 ] || { cat "$work/segment.err"; fail "$mode: wrdfrq-segment ended with status $status"; }
  [ ! -s "$work/segment.err" ] || { cat "$work/segment.err"; fail "$mode: wrdfrq-segment said something"; }
  (cd "$dir" && printf ' \n' | "$wrdfrq" > transcript.log 2> wrdfrq.err) || status=$?
  [ $status -eq 0 ] || { cat "$dir/wrdfrq.err"; fail "$mode: wrdfrq ended with status $status"; }
  [ -s "$dir/wrdfrq.txt" ] || fail "$mode: no wrdfrq.txt"
  "$report" "$dir" > "$dir/report.txt" 2>&1 || status=$?
  [ $status -eq 0 ] || { cat "$dir/report.txt"; fail "$mode: wrdfrq-report ended with status $status"; }
  [ -s "$dir/wrdfrq-report.html" ] || fail "$mode: no report page"

  "$python" - "$mode" "$dir" <<'PYTHON' || fail "$mode: the list"
import re, sys
mode, directory = sys.argv[1], sys.argv[2]

def han_count(word):
    return sum(1 for ch in word if 0x3400 <= ord(ch) <= 0x9FFF or 0x20000 <= ord(ch) <= 0x3FFFF)

segmented = open(f"{directory}/TEXT.txt", "rb").read()
written = [t for line in re.split(rb"\r\n|\n|\r", segmented) for t in line.split(b" ") if t]

counts = {}
for line in open(f"{directory}/wrdfrq.txt", "rb").read().rstrip(b"\x1a").split(b"\r\n"):
    if line:
        counts[line[9:].rstrip(b" ")] = int(line[:6])
tokens = sum(counts.values())
report = dict(line.split(": ", 1) for line in open(f"{directory}/report.txt").read().splitlines())
problems = []
if tokens != len(written) or report["tokens"] != str(tokens):
    problems.append(f"{len(written)} tokens written, {tokens} in the list, {report['tokens']} in the report")
long_words = [w for w in counts if len(w) >= 50]
if long_words:
    problems.append(f"words that fill 50 bytes: {long_words}")
words = {w.decode("utf-8"): n for w, n in counts.items()}
cjk = {w: n for w, n in words.items() if han_count(w)}
cjk_tokens = sum(cjk.values())
if cjk_tokens < tokens / 3:
    problems.append(f"only {cjk_tokens} of {tokens} tokens are Chinese")
if mode == "words":
    short = sum(n for w, n in cjk.items() if han_count(w) <= 4)
    if short < 0.9 * cjk_tokens:
        problems.append(f"only {short} of {cjk_tokens} Chinese tokens have at most 4 characters")
    if not any(han_count(w) >= 2 for w in cjk):
        problems.append("no word of two characters or more: the text was not cut into words")
else:
    wide = [w for w in cjk if len(w) != 1]
    if wide:
        problems.append(f"tokens of more than one character: {wide}")
print(f"{mode}: {tokens} tokens, {len(words)} types, {cjk_tokens} Chinese tokens")
for problem in problems:
    print(f"{mode}: {problem}")
sys.exit(1 if problems else 0)
PYTHON
done
echo "PASS"
