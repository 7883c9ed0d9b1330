#!/bin/sh
# Run under xvfb-run by OrderProcessTest: on the order page of a sequence of 1,000 pictures, a person
# puts picture 700 at place 300 in three actions: typing the start of its name in the list selects
# it, Alt+P goes to the place field, typing 300 and Enter moves it there. Then Back and Yes save.
# Keyboard only, through xdotool.
#   OrderMoveToPlace.sh DRIVER PROGRAMFILE PROJECT WORK
# Exit codes: 0 done, 3 a window never showed, 4 the pages ended early, 5 they did not end.
set -u
driver=$1 program=$2 project=$3 work=$4
# shellcheck source=DriverSteps.sh
. "$(dirname "$0")/DriverSteps.sh"

# The action page opens with its edit button focused; the order page is two buttons further.
wait_shown TFormSelAction
key Tab Tab space
wait_shown TFormOrderBMP
# The three actions. Type-ahead takes keys that follow each other quickly.
xdotool type --delay 40 'holiday photo number 700'
key alt+p
xdotool type --delay 80 '300'
key Return
say "shot $work/order-place.png" 1
# Back (past the place button, the list, the glyph buttons, the caption field, Remove and Help), Yes
# to saving, the Done notice.
key Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
wait_shown QMessageBox
key Return
wait_shown QMessageBox 2
key Return
wait_for '^show TFormDefine'
quit
