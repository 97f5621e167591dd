#!/usr/bin/env bash
# Stopped and continued: under a parent shell with job control that resets
# nothing, the program stopped by SIGTSTP leaves the terminal as it found it
# (modes, cursor, mouse reporting, title; under LC_ALL=C the normal
# character set); brought back with `fg` it takes the terminal again: raw
# modes, the screen as the program has it (what was written while it was
# stopped is gone), the progress title, and the keys work (a box answers,
# Alt+C cancels). Sent to the background with `bg`, a run goes on without
# touching the terminal. A stop that cannot be caught (SIGSTOP) is followed
# by the same taking back.
# Usage: terminal_stop_tmux_test.sh WRDFRQ_BINARY
set -u
binary=$(realpath "$1")
session=stop
. "$(dirname "$0")/tmux_helpers.sh"

# About 30 MB of words, lines of 5 to 40 words, CR LF: a run long enough
# to be stopped in the middle.
words_text 11 30000000 > "$work/TEXT.txt"

# The parent: a shell with job control that notes the modes, runs the
# program in the foreground and, each time it stops, notes the modes again,
# sets its own modes again, writes over the screen and waits for the word
# "fg" or "bg" in the file "next". (No loop around `fg`: a job that stops breaks the shell out of
# the loop it runs in.)
cat > "$work/parent.sh" << 'EOF'
set -m
ulimit -c 0
printf '\033]2;before-run\007'
stty -g > before
sh -c 'echo $$ > pid; exec "$0"' "$1"
status=$?
stops=0
wait_next() {
  while [ ! -s next ]; do sleep 0.1; done
  next=$(cat next)
  rm next
}
resume() {
  [ -n "$(jobs -s)" ] || return
  stops=$((stops + 1))
  stty -g > "stopped.$stops"
  # As a shell that resets the modes of a stopped job would: the program
  # stopped by SIGSTOP left them raw.
  stty "$(cat before)"
  printf '\r\nwritten while stopped: lqqk\r\n'
  echo > "mark.$stops"
  wait_next
  if [ "$next" = bg ]; then
    bg > /dev/null
    printf '\r\nwritten in the background\r\n'
    echo > background
    wait_next
  fi
  fg > /dev/null
  status=$?
}
resume
resume
resume
echo $status > status
exec sleep 600
EOF

need_file() { wait_file "$1" || { fail "no file $1"; return 1; }; }
title() { tmx display -p -t stop '#{pane_title}'; }
flags() { tmx display -p -t stop '#{cursor_flag} #{mouse_standard_flag} #{mouse_sgr_flag} #{mouse_any_flag}'; }
modes() { stty -g < "$(tmx display -p -t stop '#{pane_tty}')"; }
pid() { cat "$work/run/pid"; }
state() { awk '{print $3}' "/proc/$(pid)/stat" 2> /dev/null; }

start() {  # with_text, environment
  fresh_server
  rm -rf "$work/run" && mkdir "$work/run"
  [ "$1" = yes ] && ln -s "$work/TEXT.txt" "$work/run/TEXT.txt"
  tmx new-session -d -s stop -x 80 -y 25 -c "$work/run" "env $2 bash '$work/parent.sh' '$binary'"
  wait_for "Press any key to continue..."
}
wait_progress() {  # until the title shows progress, at most 60 s
  for _ in $(seq 1 600); do
    case "$(title)" in "wrdfrq: "*) return 0 ;; esac
    sleep 0.1
  done
  fail "no progress in the title: '$(title)'"
}
wait_screen() {  # name, expected screen, at most 20 s
  for _ in $(seq 1 200); do
    [ "$(screen)" = "$2" ] && return 0
    sleep 0.1
  done
  fail "$1: the screen is not the program's"; screen
}
# Stopped by `kill -SIGNAL`: the terminal as before the run.
stopped() {  # name, signal, stop number
  local name=$1
  kill -"$2" "$(pid)"
  need_file "mark.$3" || { screen; return; }
  [ "$(state)" = T ] || fail "$name: the program is not stopped ($(state))"
  cmp -s "$work/run/before" "$work/run/stopped.$3" ||
    fail "$name: modes while stopped $(cat "$work/run/stopped.$3"), before $(cat "$work/run/before")"
  [ "$(flags)" = "1 0 0 0" ] || fail "$name: cursor/mouse flags while stopped '$(flags)', expected '1 0 0 0'"
  [ "$(title)" = before-run ] || fail "$name: the title while stopped is '$(title)'"
  wait_for "written while stopped"
}
# Brought back with `fg`: raw modes and the screen of before the stop.
resumed() {  # name, screen before the stop
  local name=$1
  echo fg > "$work/run/next"
  wait_screen "$name" "$2"
  stty -a < "$(tmx display -p -t stop '#{pane_tty}')" | grep -qE -- '-isig .*-icanon .*-echo ' ||
    fail "$name: not in raw mode after fg: $(stty -a < "$(tmx display -p -t stop '#{pane_tty}')" | grep -o -- '-\?isig\|-\?icanon\|-\?echo ' | tr '\n' ' ')"
}
ended() {  # name, expected status
  need_file status || return
  [ "$(cat "$work/run/status")" = "$2" ] || fail "$1: status $(cat "$work/run/status"), expected $2"
  [ "$(title)" = before-run ] || fail "$1: the title after the end is '$(title)'"
  [ "$(modes)" = "$(cat "$work/run/before")" ] || fail "$1: the modes after the end are not those of before"
}

third_screen=$(printf '\n\n\nThe program is working.\n'; for _ in $(seq 5 25); do echo; done)

# --- Stopped while a box waits, in a plain locale ---------------------------
start no "LC_ALL=C"
to_prompt && tmx send-keys -t stop Enter
wait_for "Default"
box_screen=$(screen)
stopped "box" TSTP 1
# What is written while stopped is in the terminal's normal character set
# (tmux marks cells of the line-drawing set with SO when asked for
# attributes).
screen -e | grep -F "written while stopped" | grep -qF "$(printf '\016')" &&
  fail "box: text written while stopped is in the line-drawing set"
resumed "box" "$box_screen"
[ "$(flags)" = "0 1 1 1" ] || fail "box: cursor/mouse flags after fg '$(flags)', expected '0 1 1 1'"
# Right, Right, Enter: Default, so the run goes on with nothing to import
# and ends normally (Enter alone would be Quit, status 1).
tmx send-keys -t stop Right
tmx send-keys -t stop Right
tmx send-keys -t stop Enter
ended "box" 0

# --- Stopped while working; then sent to the background ---------------------
start yes "LANG=C.UTF-8 LC_ALL=C.UTF-8"
to_prompt && tmx send-keys -t stop Enter
wait_progress
stopped "working" TSTP 1
resumed "working" "$third_screen"
wait_progress
stopped "working, second stop" TSTP 2
echo bg > "$work/run/next"
need_file background
# The run goes on and leaves the terminal alone: the shell's modes, title,
# cursor and screen stay.
sleep 1
case "$(state)" in R | S | D) ;; *) fail "background: the run does not go on ($(state))" ;; esac
[ "$(modes)" = "$(cat "$work/run/before")" ] || fail "background: the program changed the terminal's modes"
[ "$(title)" = before-run ] || fail "background: the title became '$(title)'"
[ "$(flags)" = "1 0 0 0" ] || fail "background: cursor/mouse flags '$(flags)'"
screen | grep -qF "written in the background" || fail "background: the program painted its screen"
resumed "working, from the background" "$third_screen"
wait_progress
tmx send-keys -t stop M-c
ended "working" 0
screen | grep -qF "Cancelled at:" || fail "working: no cancel report after Alt+C"

# --- A stop that cannot be caught ----------------------------------------------
start yes "LANG=C.UTF-8 LC_ALL=C.UTF-8"
to_prompt && tmx send-keys -t stop Enter
wait_progress
kill -STOP "$(pid)"
need_file mark.1
resumed "SIGSTOP" "$third_screen"
wait_progress
tmx send-keys -t stop M-c
ended "SIGSTOP" 0

finish
