#!/usr/bin/env bash
# A run that ends in the background after a stop it could not catch: stopped
# by SIGSTOP while working (the terminal keeps the run's title and mouse
# reporting), then continued in the background by `bg` or by a SIGCONT sent
# from outside, it gives the terminal's title, cursor and mouse reporting
# back at its end all the same, and is not stopped there by SIGTTOU, also
# when the terminal stops background writers (stty tostop).
# Usage: terminal_background_end_tmux_test.sh WRDFRQ_BINARY
set -u
binary=$(realpath "$1")
session=background
. "$(dirname "$0")/tmux_helpers.sh"

# Long enough to be stopped while working, short enough to end soon after.
words_text 12 12000000 > "$work/TEXT.txt"

# The parent: a shell with job control that runs the program in the
# foreground; once it is stopped, the shell takes back its modes, notes the
# stop, then continues it with `bg` or leaves that to the test (a SIGCONT
# from outside), and waits for its end.
cat > "$work/parent.sh" << 'PARENT'
set -m
ulimit -c 0
[ "$2" = tostop ] && stty tostop
printf '\033]2;before-run\007'
stty -g > before
sh -c 'echo $$ > pid; exec "$0"' "$1"
stty "$(cat before)"
echo > stopped
while [ ! -s next ]; do sleep 0.1; done
[ "$(cat next)" = bg ] && bg > /dev/null
wait -f %1
echo $? > status
exec sleep 600
PARENT

title() { tmx display -p -t "$session" '#{pane_title}'; }
flags() { tmx display -p -t "$session" '#{cursor_flag} #{mouse_standard_flag} #{mouse_sgr_flag} #{mouse_any_flag}'; }
pid() { cat "$work/run/pid"; }

run_case() {  # name, how it is continued (bg or cont), terminal option (tostop or none)
  local name=$1
  fresh_server
  rm -rf "$work/run" && mkdir "$work/run"
  ln -s "$work/TEXT.txt" "$work/run/TEXT.txt"
  tmx new-session -d -s "$session" -x 80 -y 25 -c "$work/run" \
    "env LANG=C.UTF-8 LC_ALL=C.UTF-8 bash '$work/parent.sh' '$binary' '$3'"
  wait_for "Press any key to continue..." || { fail "$name: no first screen"; return; }
  to_prompt && tmx send-keys -t "$session" Enter
  local shown=""
  for _ in $(seq 1 300); do
    case "$(title)" in "wrdfrq: "*) shown=yes; break ;; esac
    sleep 0.1
  done
  [ -n "$shown" ] || { fail "$name: no progress in the title: '$(title)'"; return; }
  kill -STOP "$(pid)"
  wait_file stopped || { fail "$name: the parent never saw the stop"; return; }
  case "$(title)" in "wrdfrq: "*) ;; *) fail "$name: the title while stopped is '$(title)'" ;; esac
  [ "$2" = cont ] && kill -CONT "$(pid)"
  echo "$2" > "$work/run/next"
  if ! wait_file status; then
    fail "$name: the run did not end (state $(awk '{print $3}' "/proc/$(pid)/stat" 2> /dev/null))"
    return
  fi
  [ "$(cat "$work/run/status")" = 0 ] || fail "$name: status $(cat "$work/run/status")"
  [ "$(title)" = before-run ] || fail "$name: the title after the end is '$(title)'"
  [ "$(flags)" = "1 0 0 0" ] || fail "$name: cursor/mouse flags after the end '$(flags)', expected '1 0 0 0'"
  [ -s "$work/run/wrdfrq.txt" ] || fail "$name: no list"
}

run_case "bg" bg none
run_case "outside SIGCONT" cont none
run_case "bg, tostop" bg tostop
run_case "outside SIGCONT, tostop" cont tostop

finish
