#!/bin/sh
# Run under xvfb-run by SequencePagesProcessTest: on the order page of a sequence of 300 pictures, a
# person puts the last picture first in two actions (End selects it, Ctrl+Home moves it to the top),
# then leaves and saves. Keyboard only, through xdotool.
#   MoveLastToFront.sh DRIVER PROGRAMFILE PROJECT WORK
# Exit codes: 0 done, 3 a window never showed, 4 the pages ended early, 5 they did not end.
set -u
driver=$1 program=$2 project=$3 work=$4
# shellcheck source=DriverSteps.sh
. "$(dirname "$0")/DriverSteps.sh"

# The action page opens with its edit button focused; the order page is two buttons further.
wait_shown TFormSelAction
key Tab Tab space
wait_shown TFormOrderBMP
say "shot $work/order-before.png" 1
# The two actions: the last picture selected, then moved to the top.
key End
key ctrl+Home
say "shot $work/order-after.png" 2
# Back (past the glyph buttons, the caption field, Remove and Help), Yes to saving, the Done notice.
key Tab Tab Tab Tab Tab Tab Tab Tab space
wait_shown QMessageBox
key Return
wait_shown QMessageBox 2
key Return
wait_for '^show TFormDefine'
quit
