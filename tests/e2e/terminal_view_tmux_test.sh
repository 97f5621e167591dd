#!/usr/bin/env bash
# What a real terminal shows when it is not the one the program started on:
# - resized: the screen keeps its start-up size (80 x 25); a larger terminal
#   shows it at the top left with nothing beyond, a smaller one a view that
#   keeps the cursor in sight, and typing goes on where the screen has it;
#   the error box is repainted whole and the cells under it come back;
# - a plain locale (LC_ALL=C): the box frame through the terminal's
#   line-drawing set, whole and aligned, and no byte above 127 sent.
# Usage: terminal_view_tmux_test.sh WRDFRQ_BINARY SAMPLE_DIRECTORY
set -u
binary=$(realpath "$1")
sample=$(realpath "$2")
export LC_ALL=C.UTF-8  # rows are measured in characters
session=view
. "$(dirname "$0")/tmux_helpers.sh"

row() { screen | sed -n "$(($1 + 1))p"; }  # one row, counted from 0
wait_row() {  # row number, exact text, at most 20 s
  for _ in $(seq 1 200); do
    [ "$(row "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  fail "row $1 reads '$(row "$1")', expected '$2'"; screen; return 1
}
nothing_beyond_column_80() {
  local line
  while IFS= read -r line; do
    [ "${#line}" -le 80 ] || { fail "$1: a row reaches beyond the screen's 80 columns: '$line'"; return; }
  done < <(screen)
}
# The program waits for the file "go" in its directory, so that whatever
# watches its output is in place before it writes anything.
start() {  # with_text, environment
  fresh_server
  rm -rf "$work/run" && mkdir "$work/run"
  [ "$1" = yes ] && cp "$sample/TEXT.txt" "$work/run/"
  tmx new-session -d -s view -x 80 -y 25 -c "$work/run" \
    "while [ ! -e go ]; do sleep 0.1; done; env $2 '$binary'; echo \$? > status; sleep 600"
}
go() {
  touch "$work/run/go"
  wait_for "Press any key to continue..."
}
wait_status() {  # expected
  for _ in $(seq 1 300); do [ -s "$work/run/status" ] && break; sleep 0.1; done
  [ "$(cat "$work/run/status" 2> /dev/null)" = "$1" ] ||
    fail "exit status '$(cat "$work/run/status" 2> /dev/null)', expected $1"
}

prompt="Type filename without extension :  "
margin="                    "  # the box begins in column 20
box_shows() {
  for i in "${!box_rows[@]}"; do
    [ "$(row $((9 + i)))" = "$margin${box_rows[$i]}" ] || return 1
  done
}
box_whole() {  # name: the missing-input box on rows 9 to 14, at most 20 s
  for _ in $(seq 1 200); do box_shows && return 0; sleep 0.1; done
  fail "$1: the box is not whole"; screen
}

# --- Typing at the prompt across resizes ------------------------------------
start yes "LANG=C.UTF-8 LC_ALL=C.UTF-8"
go
to_prompt && tmx send-keys -t view a b
wait_row 21 "${prompt}ab"
resize 60 20
# The prompt (row 21 of the screen) on the last row of the view.
wait_row 19 "${prompt}ab"
tmx send-keys -t view c
wait_row 19 "${prompt}abc"
resize 100 30
wait_row 21 "${prompt}abc"
tmx send-keys -t view d
wait_row 21 "${prompt}abcd"
wait_row 1 "N.B."
nothing_beyond_column_80 "grown to 100x30"
for r in 25 26 27 28 29; do [ -z "$(row $r)" ] || fail "row $r below the screen is not blank"; done
# Narrower than the cursor's column: the view slides right to keep it.
resize 30 10
wait_row 9 "ame without extension :  abcd"
resize 80 25
wait_row 21 "${prompt}abcd"
wait_row 1 "N.B."
esc_esc
wait_status 0

# --- The error box across resizes ---------------------------------------------
start no "LANG=C.UTF-8 LC_ALL=C.UTF-8"
go
to_prompt && tmx send-keys -t view Enter
wait_for "Default"
resize 60 20
box_whole "shrunk to 60x20"
wait_row 3 "The program is working."
resize 100 30
box_whole "grown to 100x30"
nothing_beyond_column_80 "box at 100x30"
# Default: the run goes on with nothing imported and ends; the cells under
# the box are the third screen's again.
tmx send-keys -t view d
wait_status 0
wait_row 3 "The program is working."
for r in $(seq 4 29); do [ -z "$(row "$r")" ] || fail "row $r after the box reads '$(row "$r")'"; done

# --- A plain locale -----------------------------------------------------------
start no "LC_ALL=C"
tmx pipe-pane -t view -O "cat > '$work/sent'"
go
to_prompt && tmx send-keys -t view Enter
wait_for "Default"
# tmux shows cells of the line-drawing set by their letters (and marks them
# with SO/SI when asked for attributes).
[ "$(row 9)" = "${margin}lqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqk" ] || fail "plain locale: top of the box: '$(row 9)'"
screen -e | sed -n 10p | grep -qF "$(printf '\016')lqqqq" || fail "plain locale: the frame is not in the line-drawing set"
[ "$(row 10)" = "${margin}x Error SDF/1001  Open error: TEXT.txt x" ] || fail "plain locale: first box line: '$(row 10)'"
[ "$(row 13)" = "${margin}x       Quit    Retry    Default       x" ] || fail "plain locale: choices: '$(row 13)'"
[ "$(row 14)" = "${margin}mqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqj" ] || fail "plain locale: bottom of the box: '$(row 14)'"
tmx send-keys -t view d
wait_status 0
tmx pipe-pane -t view
high=$(LC_ALL=C tr -d '\000-\177' < "$work/sent" | wc -c)
[ "$high" -eq 0 ] || fail "plain locale: $high bytes above 127 reached the terminal"
grep -qF "$(printf '\033(0')" "$work/sent" || fail "plain locale: the line-drawing set was never chosen"

finish
