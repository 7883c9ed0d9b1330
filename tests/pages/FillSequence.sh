#!/bin/sh
# Run under xvfb-run by SequencePagesProcessTest: a person fills the sequence "Birds" with three
# pictures through the picture dialog (blue, green, red), saves it fast, puts the last picture
# first on the order page, saves again and plays the saver. Keyboard only, as the pages are reached by keyboard.
#   FillSequence.sh DRIVER PROGRAMFILE PROJECT PICTURES WORK
# Exit codes: 0 done, 3 a window never showed, 4 the pages ended early, 5 they did not end.
set -u
driver=$1 program=$2 project=$3 pictures=$4 work=$5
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
# Waits until the event log holds the line pattern at least COUNT times.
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

# The sequence action page opens with its edit button focused.
wait_for '^show TFormSelAction'
key space
wait_for '^show TFormEdit'
# The editor's browse button is focused: the picture dialog opens in its file name field.
key space
wait_for '^show QFileDialog'
xdotool type --delay 30 "$pictures/"
key Return
# The file list: the first picture is highlighted and previewed.
key shift+Tab
key Down
say "shot $work/editor-dialog.png" 1
# Back to the file name field: the three pictures by name.
key alt+n
xdotool type --delay 30 '"blue.bmp" "green.bmp" "red.bmp"'
say "shot $work/editor-names.png" 2
key Return
wait_for '^hide QFileDialog'
# Speed: from the chosen slow up to fast; the method stays spin. Then save.
key Tab Up Up Tab Tab Tab
say "shot $work/editor-page.png" 3
key space
wait_for '^show QMessageBox'
key Return
wait_for '^hide QMessageBox'
# Back to the definition page, which opens the action page again.
key shift+Tab space
wait_for '^show TFormDefine'
say open 1
wait_for '^show TFormSelAction' 2
key Tab Tab space
wait_for '^show TFormOrderBMP'
# The last picture (red) is chosen and moved up twice, to the top.
key Down Down Tab space space
say "shot $work/order-page.png" 4
# Back, past the down, sort and play buttons, the caption field, Remove and Help: the save question
# (Yes), then the Done notice.
key Tab Tab Tab Tab Tab Tab Tab space
wait_for '^show QMessageBox' 2
key Return
wait_for '^show QMessageBox' 3
key Return
wait_for '^show TFormDefine' 2
say play 1
sleep 4
say "shot $work/saver.png" 5
xdotool mousemove 10 10 sleep 0.3 mousemove 400 300 sleep 0.3 mousemove 700 600
sleep 1
say quit 1
for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$pid" 2>/dev/null && stop "the pages did not end" 5
wait "$pid"
