#!/bin/sh
# Run under xvfb-run by SequencePagesProcessTest: a person fills the sequence "Birds" with three
# pictures through the picture dialog (blue, green, red), saves it fast, puts the last picture
# first on the order page, saves again and plays the saver. Keyboard only, as the pages are reached by keyboard.
#   FillSequence.sh DRIVER PROGRAMFILE PROJECT PICTURES WORK
# Exit codes: 0 done, 3 a window never showed, 4 the pages ended early, 5 they did not end.
set -u
driver=$1 program=$2 project=$3 pictures=$4 work=$5
# shellcheck source=DriverSteps.sh
. "$(dirname "$0")/DriverSteps.sh"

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
quit
