#!/usr/bin/env bash
# A waiting message box on a terminal smaller than the screen stays in view:
# the missing-input box (rows 9 to 14, columns 20 to 59 of the 80 x 25
# screen) shrunk to 80 x 12 shows whole, the selection moves in sight, and at
# 30 x 8 the view follows the selected choice across; Enter answers what is
# seen.
# Usage: terminal_box_view_tmux_test.sh WRDFRQ_BINARY
set -u
binary=$(realpath "$1")
export LC_ALL=C.UTF-8  # rows are measured in characters
session=boxview
. "$(dirname "$0")/tmux_helpers.sh"

row() { screen | sed -n "$(($1 + 1))p"; }  # one row, counted from 0
# The box seen in a view: its rows from terminal row `first`, from terminal
# column `margin` on, box columns from `from`, `count` of them.
box_in_view() {  # first_row margin from count
  local i pad
  pad=$(printf '%*s' "$2" '')
  for i in "${!box_rows[@]}"; do
    # (tmux leaves out the blanks at the end of a row)
    [ "$(row $(($1 + i)))" = "$(echo "$pad${box_rows[$i]:$3:$4}" | sed 's/ *$//')" ] || return 1
  done
}
wait_box() {  # name first_row margin from count, at most 20 s
  local name=$1
  shift
  for _ in $(seq 1 200); do box_in_view "$@" && return 0; sleep 0.1; done
  fail "$name: the box is not in view"; screen
}
# The selected choice's text in the selection colour (blue background) on
# a terminal row.
selected() {  # terminal row, choice text
  screen -e | sed -n "$(($1 + 1))p" | grep -qE "44m[^ ]* ?$2"
}
wait_selected() {  # name terminal_row choice
  for _ in $(seq 1 200); do selected "$2" "$3" && return 0; sleep 0.1; done
  fail "$1: '$3' is not shown selected on row $2"; screen -e | sed -n "$(($2 + 1))p" | cat -v
}

fresh_server
mkdir "$work/run"
tmx new-session -d -s boxview -x 80 -y 25 -c "$work/run" "'$binary'; echo \$? > status; sleep 600"
wait_for "Press any key to continue..."
to_prompt && tmx send-keys -t boxview Enter
wait_for "Default"

# 80 x 12: the view moves down just enough for the whole box (grid rows 3
# to 14), so the third screen's line stands on the first row.
resize 80 12
wait_box "80x12" 6 20 0 40
[ "$(row 0)" = "The program is working." ] || fail "80x12: first row '$(row 0)'"
tmx send-keys -t boxview Right
tmx send-keys -t boxview Right
wait_selected "80x12" 10 Default

# 30 x 8: rows 7 to 14 of the screen; across, Default (with its blanks
# columns 44 to 52) at the right edge: columns 23 to 52.
resize 30 8
wait_box "30x8, Default" 2 0 3 30
wait_selected "30x8, Default" 6 Default
# Quit shows with the box's left edge: columns 20 to 49.
tmx send-keys -t boxview Right
wait_box "30x8, Quit" 2 0 0 30
wait_selected "30x8, Quit" 6 Quit
tmx send-keys -t boxview Left
wait_selected "30x8, Default again" 6 Default
# Enter answers the choice in sight: Default, the run goes on and ends.
tmx send-keys -t boxview Enter
for _ in $(seq 1 300); do [ -s "$work/run/status" ] && break; sleep 0.1; done
[ "$(cat "$work/run/status" 2> /dev/null)" = 0 ] || fail "the answer was not Default (status '$(cat "$work/run/status" 2> /dev/null)')"

finish
