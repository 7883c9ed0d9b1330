#!/bin/sh
# Run under xvfb-run by SequencePagesProcessTest: on the order page of a sequence of 300 pictures, a
# person puts the last picture first in two actions (End selects it, Ctrl+Home moves it to the top),
# then leaves and saves. Keyboard only, through xdotool.
#   MoveLastToFront.sh DRIVER PROGRAMFILE PROJECT WORK
# Exit codes: 0 done, 3 a window never showed, 4 the pages ended early, 5 they did not end.
set -u
driver=$1 program=$2 project=$3 work=$4
log=$work/events.log
: > "$log"
mkfifo "$work/commands"
"$driver" "$program" "$project" Birds "$log" < "$work/commands" &
pid=$!
exec 3> "$work/commands"

stop() {
  echo "$1" >&2
  cat "$log" >&2
  echo quit >&3
  sleep 1
  kill "$pid" 2>/dev/null
  exit "$2"
}
wait_for() {
  for i in $(seq 200); do
    [ "$(grep -c -- "$1" "$log")" -ge "${2:-1}" ] && { sleep 0.4; return 0; }
    kill -0 "$pid" 2>/dev/null || stop "the pages ended early" 4
    sleep 0.2
  done
  stop "never saw: $1 (${2:-1})" 3
}
key() { xdotool key --delay 120 "$@"; sleep 0.4; }
say() { echo "$1" >&3; wait_for "done ${1%% *}" "$2"; }

# The action page opens with its edit button focused; the order page is two buttons further.
wait_for '^show TFormSelAction'
key Tab Tab space
wait_for '^show TFormOrderBMP'
say "shot $work/order-before.png" 1
# The two actions: the last picture selected, then moved to the top.
key End
key ctrl+Home
say "shot $work/order-after.png" 2
# Back (past the glyph buttons, the caption field, Remove and Help), Yes to saving, the Done notice.
key Tab Tab Tab Tab Tab Tab Tab Tab space
wait_for '^show QMessageBox'
key Return
wait_for '^show QMessageBox' 2
key Return
wait_for '^show TFormDefine'
say quit 1
for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$pid" 2>/dev/null && stop "the pages did not end" 5
wait "$pid"
