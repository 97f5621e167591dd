#!/usr/bin/env bash
# `make demo` in a real terminal (tmux, 80 x 25), on the build under test and
# a scratch demo directory: after a run the screen shows the top of the list
# exactly as wrdfrq.txt has it and where the whole list is; after Esc Esc it
# says that nothing was done, and make ends with status 0 in both cases.
# Usage: demo_tmux_test.sh SOURCE_DIRECTORY BUILD_DIRECTORY
set -u
source_dir=$1
build_dir=$2
command -v tmux > /dev/null || { echo "tmux is not installed"; exit 1; }
command -v make > /dev/null || { echo "make is not installed"; exit 1; }

work=$(mktemp -d)
socket="wrdfrq_demo_$$"
cleanup() { tmux -L "$socket" kill-server 2> /dev/null; rm -rf "$work"; }
trap cleanup EXIT

screen() { tmux -L "$socket" capture-pane -p -t demo; }
# Waits until the screen holds the text (at most 120 s: make may have to
# relink the program first).
wait_for() {
  for _ in $(seq 1 1200); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1"; screen; exit 1
}
fail() { echo "FAIL: $1"; screen; exit 1; }

# Starts `make demo` into the demo directory $1; the status of make is shown
# as MAKE_STATUS=n when it ends.
start_demo() {
  # A server of its own for each run: a server told to stop can still take a
  # connection while it exits, and a session started on it dies with it.
  tmux -L "$socket" kill-server 2> /dev/null
  socket="wrdfrq_demo_$$_$(basename "$1")"
  tmux -L "$socket" new-session -d -s demo -x 80 -y 25 -c "$source_dir" \
    "make --no-print-directory demo BUILD='$build_dir' DEMO_DIR='$1' 2>&1; echo MAKE_STATUS=\$?; sleep 60"
  wait_for "Press any key to continue..."
  tmux -L "$socket" send-keys -t demo ' '
  wait_for "Type filename without extension :"
}

# A whole run: the top 20 of the list on the screen, and where the list is.
start_demo "$work/run"
tmux -L "$socket" send-keys -t demo Enter
wait_for "MAKE_STATUS="
screen | grep -qx "MAKE_STATUS=0" || fail "make did not end with status 0"
list="$work/run/wrdfrq.txt"
[ -s "$list" ] || fail "no wrdfrq.txt"
words=$(tr -d '\032' < "$list" | wc -l)
[ "$words" -gt 20 ] || fail "the sample gives only $words words; the test needs more than 20"
header="The 20 most frequent of $words words (count, word):"
head -n 20 "$list" | tr -d '\032' | sed 's/ *\r$//' > "$work/expected_top"
screen | sed 's/ *$//' > "$work/screen"
grep -A 20 -xF -- "$header" "$work/screen" | tail -n +2 > "$work/shown_top"
diff "$work/expected_top" "$work/shown_top" || fail "the top of the list differs from wrdfrq.txt"
grep -qxF "The whole list: $work/run/wrdfrq.txt" "$work/screen" || fail "where the list is, is not shown"
# Not the whole list: its last word is not on the screen.
last=$(tr -d '\032' < "$list" | tail -n 1 | sed 's/ *\r$//')
! grep -qxF -- "$last" "$work/screen" || fail "the whole list scrolled past"

# Esc Esc at the prompt: nothing done, said so, no error from make.
start_demo "$work/left"
tmux -L "$socket" send-keys -t demo Escape Escape
wait_for "MAKE_STATUS="
screen | grep -qx "MAKE_STATUS=0" || fail "make did not end with status 0 after Esc Esc"
screen | grep -qF "Nothing was done" || fail "no word that nothing was done"
! screen | grep -qF "make: ***" || fail "make reported an error"
[ "$(ls "$work/left" | tr '\n' ' ')" = "TEXT.txt stopword.txt " ] || fail "files made: $(ls "$work/left")"
echo "PASS"
