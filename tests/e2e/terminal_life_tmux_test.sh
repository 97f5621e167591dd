#!/usr/bin/env bash
# Every way the program can end gives the terminal back: in tmux, under a
# parent shell that resets nothing, the terminal modes (stty -g) are the same
# before and after, the cursor shows and mouse reporting is off. Ends tried:
# a normal end, Quit, Esc Esc, a cancel (Alt+C), the requests to end
# (SIGINT, SIGQUIT, SIGTERM, SIGHUP: a cancel, status 0) and the crashes
# (SIGSEGV, SIGABRT, SIGBUS, SIGFPE: the process dies by that signal). The
# signals arrive while the error box waits, that is with mouse reporting on.
# Usage: terminal_life_tmux_test.sh WRDFRQ_BINARY SAMPLE_DIRECTORY
set -u
binary=$(realpath "$1")
sample=$(realpath "$2")
session=life
. "$(dirname "$0")/tmux_helpers.sh"

# The parent: notes the modes, runs the program (its pid in a file), notes
# its status and the modes again, and stays.
cat > "$work/parent.sh" << 'EOF'
ulimit -c 0
stty -g > before
sh -c 'echo $$ > pid; exec "$0"' "$1"
echo $? > status
stty -g > after
exec sleep 600
EOF


start() {  # with_text
  fresh_server
  rm -rf "$work/run" && mkdir "$work/run"
  [ "$1" = yes ] && cp "$sample/TEXT.txt" "$work/run/"
  tmx new-session -d -s life -x 80 -y 25 -c "$work/run" "sh '$work/parent.sh' '$binary'"
  wait_for "Press any key to continue..."
}

# To the error box of the missing input text.
to_box() {
  to_prompt && tmx send-keys -t life Enter
  wait_for "Default"
  [ "$(tmx display -p -t life '#{mouse_sgr_flag}')" = 1 ] || fail "the box did not ask for the mouse"
}

given_back() {  # case name, expected status
  local name=$1 expected=$2
  if ! wait_file after; then fail "$name: the program did not end"; screen; return; fi
  [ "$(cat "$work/run/status")" = "$expected" ] ||
    fail "$name: status $(cat "$work/run/status"), expected $expected"
  cmp -s "$work/run/before" "$work/run/after" ||
    fail "$name: terminal modes changed: $(cat "$work/run/before") -> $(cat "$work/run/after")"
  local flags
  flags=$(tmx display -p -t life '#{cursor_flag} #{mouse_standard_flag} #{mouse_sgr_flag} #{mouse_any_flag}')
  [ "$flags" = "1 0 0 0" ] || fail "$name: cursor/mouse flags '$flags', expected '1 0 0 0'"
}

start yes
to_prompt && tmx send-keys -t life Enter
given_back "normal end" 0

start no
to_box
tmx send-keys -t life q
given_back "Quit" 1

start no
to_prompt
esc_esc
given_back "Esc Esc" 0

start no
tmx send-keys -t life M-c
given_back "Alt+C" 0
screen | grep -qF "Cancelled at:" || fail "Alt+C: no cancel report"

for signal in INT QUIT TERM HUP; do
  start no
  to_box
  kill -"$signal" "$(cat "$work/run/pid")"
  given_back "SIG$signal" 0
  screen | grep -qF "Cancelled at:" || fail "SIG$signal: no cancel report"
done

for signal in SEGV ABRT BUS FPE; do
  start no
  to_box
  kill -"$signal" "$(cat "$work/run/pid")"
  given_back "SIG$signal" $((128 + $(kill -l "$signal")))
done

finish
