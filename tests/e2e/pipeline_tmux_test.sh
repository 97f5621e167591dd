#!/usr/bin/env bash
# The main flow in a real terminal: tmux at 80 x 25. Both screens must be
# exactly as the program defines them (tmux drops trailing blanks, so lines
# are compared without them), the third screen must follow Enter, the run
# must end with status 0 and leave the ranked list.
# Usage: pipeline_tmux_test.sh WRDFRQ_BINARY SAMPLE_DIRECTORY
set -u
binary=$1
sample=$2
command -v tmux > /dev/null || { echo "tmux is not installed"; exit 1; }

work=$(mktemp -d)
socket="wrdfrq_pipeline_$$"
cleanup() { tmux -L "$socket" kill-server 2> /dev/null; rm -rf "$work"; }
trap cleanup EXIT
mkdir "$work/run"
cp "$sample/TEXT.txt" "$sample/stopword.txt" "$work/run/"

screen() { tmux -L "$socket" capture-pane -p -t wrdfrq; }
# Waits until the screen holds the text (at most 10 s).
wait_for() {
  for _ in $(seq 1 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1"; screen; exit 1
}
expect_screen() {  # name, expected lines (25, trailing blanks dropped)
  local name=$1
  shift
  printf '%s\n' "$@" > "$work/expected"
  while [ "$(wc -l < "$work/expected")" -lt 25 ]; do echo >> "$work/expected"; done
  screen | sed 's/ *$//' > "$work/actual"
  if ! diff "$work/expected" "$work/actual"; then echo "FAIL: $name screen differs"; exit 1; fi
}

tmux -L "$socket" new-session -d -s wrdfrq -x 80 -y 25 -c "$work/run" \
  "'$binary'; echo \$? > '$work/status'; sleep 60"

wait_for "Press any key to continue..."
expect_screen "first" \
  "" \
  "" \
  "This programme writes a word frequency list to the file wrdfrq.txt" \
  'Words are counted between spaces. The Chinese text thus has to be "separated."' \
  "" \
  "Input is an ASCII text-file with lines of not more than 1000 characters!" \
  "The user is prompted for the filename. Default is TEXT.TXT." \
  "The file-extension .TXT is obligatory." \
  "" \
  "If a file STOPWORD.TXT is provided (as ASCII text), these words will not be incl" \
  "uded." \
  "" \
  "wrdfrq: word frequency lists, new edition of 2026" \
  "" \
  "Press any key to continue..."

tmux -L "$socket" send-keys -t wrdfrq ' '
wait_for "Type filename without extension :"
expect_screen "second" \
  "" \
  "N.B." \
  "" \
  "The programme deletes files-- which may have been created during earlier" \
  "runs of it!-- with the names:" \
  "TEXT.TXT" \
  "WORDS.DBF" \
  "WRDFRQ.DBF" \
  "RECORDS.DBF" \
  "WORD.NDX or WORDS.NTX" \
  "TEMP?.DBF" \
  "and files with the name which you answer on the next prompting with file-" \
  "extension .DBF" \
  "" \
  "Make sure that you have renamed or backed up files with these names." \
  "Else, leave the programme with twice ESC" \
  "" \
  "Type filename without extension" \
  "or press ENTER for TEXT.TXT (default)" \
  "" \
  "" \
  "Type filename without extension :"

tmux -L "$socket" send-keys -t wrdfrq Enter
for _ in $(seq 1 300); do [ -s "$work/status" ] && break; sleep 0.1; done
[ "$(cat "$work/status" 2> /dev/null)" = "0" ] || { echo "FAIL: exit status '$(cat "$work/status" 2> /dev/null)'"; exit 1; }
expect_screen "third" "" "" "" "The program is working."
[ -s "$work/run/wrdfrq.txt" ] || { echo "FAIL: no wrdfrq.txt"; exit 1; }
for gone in records.dbf tempstru.dbf temp1.dbf temp2.dbf; do
  [ ! -e "$work/run/$gone" ] || { echo "FAIL: $gone left behind"; exit 1; }
done

# Two Esc at the prompt: a normal end before any file is touched, and the
# terminal given back (the shell after it reads keys again).
# (a server of its own: the old one can still take a connection while it exits)
tmux -L "$socket" kill-server 2> /dev/null
socket="wrdfrq_pipeline_$$_again"
rm -rf "$work/run" "$work/status" && mkdir "$work/run"
cp "$sample/TEXT.txt" "$work/run/"
tmux -L "$socket" new-session -d -s wrdfrq -x 80 -y 25 -c "$work/run" \
  "'$binary'; echo \$? > '$work/status'; read -r line; echo \"typed:\$line\"; sleep 60"
wait_for "Press any key to continue..."
tmux -L "$socket" send-keys -t wrdfrq ' '
wait_for "Type filename without extension :"
tmux -L "$socket" send-keys -t wrdfrq Escape Escape
for _ in $(seq 1 100); do [ -s "$work/status" ] && break; sleep 0.1; done
[ "$(cat "$work/status" 2> /dev/null)" = "0" ] || { echo "FAIL: two Esc exit status '$(cat "$work/status" 2> /dev/null)'"; exit 1; }
[ "$(ls "$work/run")" = "TEXT.txt" ] || { echo "FAIL: files touched: $(ls "$work/run")"; exit 1; }
tmux -L "$socket" send-keys -t wrdfrq 'back' Enter
wait_for "typed:back"
echo "PASS"
