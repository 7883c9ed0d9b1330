#!/bin/sh
# Run under xvfb-run by SequencePagesProcessTest: a person fills the sequence "Birds" with three
# pictures through the picture dialog (blue, green, red), saves it fast, puts the last picture
# first on the order page, saves again and plays the saver. Keyboard only, as the pages are reached by keyboard.
#   FillSequence.sh DRIVER PROGRAMFILE PROJECT PICTURES WORK
# Exit codes: 0 done, 3 a window never showed, 4 the pages ended early, 5 they did not end.
set -u
# A write to the driver once it has ended fails instead of ending the script.
trap "" PIPE
. "$(dirname "$0")/../scripts/XSteps.sh"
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
  wait_gone "$pid" || kill "$pid" 2>/dev/null
  exit "$2"
}
# True when the event log holds the line pattern at least COUNT times.
logged() { [ "$(grep -c -- "$1" "$log")" -ge "${2:-1}" ]; }
# True when the window of that class is the active one, the window keys go to.
active() { [ "$(grep '^active ' "$log" | tail -n1 | cut -d' ' -f2)" = "$1" ]; }
# Waits until the event log holds the line pattern at least COUNT times.
wait_for() {
  wait_until logged_or_ended "$@" || stop "never saw: $1 (${2:-1})" 3
  logged "$@" || stop "the pages ended early" 4
}
logged_or_ended() { logged "$@" || ! kill -0 "$pid"; }
# Waits until the window of that class shows (for the COUNTth time) and takes the keys.
wait_shown() {
  wait_for "^show $1 " "${2:-1}"
  wait_until active "$1" || stop "$1 never took the keys" 3
}
# Waits until the window of the class given takes the keys again.
wait_back() { wait_until active "$1" || stop "$1 never took the keys again" 3; }
say() { echo "$1" >&3; wait_for "done ${1%% *}" "$2"; }

# The sequence action page opens with its edit button focused.
wait_shown TFormSelAction
key space
wait_shown TFormEdit
# The editor's browse button is focused: the picture dialog opens in its file name field.
key space
wait_shown QFileDialog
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
# The editor takes the pictures in, its panel disabled meanwhile.
wait_for '^enabled TFormEdit'
wait_back TFormEdit
# Speed: from the chosen slow up to fast; the method stays spin. Then save.
key Tab Up Up Tab Tab Tab
say "shot $work/editor-page.png" 3
key space
wait_shown QMessageBox
key Return
wait_for '^hide QMessageBox'
wait_back TFormEdit
# Back to the definition page, which opens the action page again.
key shift+Tab space
wait_for '^show TFormDefine'
say open 1
wait_shown TFormSelAction 2
key Tab Tab space
wait_shown TFormOrderBMP
# The last picture (red) is chosen and moved up twice, to the top.
key Down Down Tab space space
say "shot $work/order-page.png" 4
# Back, past the down, sort and play buttons, the caption field, Remove and Help: the save question
# (Yes), then the Done notice.
key Tab Tab Tab Tab Tab Tab Tab space
wait_shown QMessageBox 2
key Return
wait_shown QMessageBox 3
key Return
wait_shown TFormDefine 2
say play 1
# The saver's window shows (for the picture); a mouse move ends it.
saver=$(grep '^saver ' "$log" | tail -n1 | cut -d' ' -f2)
wait_until xdotool search --onlyvisible --pid "$saver"
say "shot $work/saver.png" 5
xdotool mousemove 10 10 sleep 0.3 mousemove 400 300 sleep 0.3 mousemove 700 600
wait_gone "$saver"
say quit 1
wait_gone "$pid" || stop "the pages did not end" 5
wait "$pid"
