#!/bin/sh
# Run under xvfb-run by OrderProcessTest: on the order page of a sequence of 1,000 pictures, a person
# puts picture 700 at place 300 in three actions: typing the start of its name in the list selects
# it, Alt+P goes to the place field, typing 300 and Enter moves it there. Then Back and Yes save.
# Keyboard only, through xdotool.
#   OrderMoveToPlace.sh DRIVER PROGRAMFILE PROJECT WORK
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
# The three actions. Type-ahead takes keys that follow each other quickly.
xdotool type --delay 40 'holiday photo number 700'
sleep 0.4
key alt+p
xdotool type --delay 80 '300'
key Return
say "shot $work/order-place.png" 1
# Back (past the place button, the list, the glyph buttons, the caption field, Remove and Help), Yes
# to saving, the Done notice.
key Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
wait_for '^show QMessageBox'
key Return
wait_for '^show QMessageBox' 2
key Return
wait_for '^show TFormDefine'
say quit 1
for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$pid" 2>/dev/null && stop "the pages did not end" 5
wait "$pid"
