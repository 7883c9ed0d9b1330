# shellcheck shell=sh disable=SC2154 # driver, program, project and work are the sourcing script's
# Steps shared by the scripts that drive the sequence pages of the sequence "Birds" through
# SequencePagesDriver on a virtual X server (sourced: . DriverSteps.sh, once driver, program, project
# and work are set). The driver writes each window shown, hidden or taking the keys, and each command
# done, to the event log, which the waits watch. The scripts' exit codes: 0 done, 3 a window never
# showed, 4 the pages ended early, 5 they did not end.
# A write to the driver once it has ended fails instead of ending the script.
trap "" PIPE
# shellcheck source=../scripts/XSteps.sh
. "$(dirname "$0")/../scripts/XSteps.sh"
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
active() { [ "$(awk '$1 == "active" { last = $2 } END { print last }' "$log")" = "$1" ]; }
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
# Gives the driver a command and waits until it is done (for the COUNTth time).
say() { echo "$1" >&3; wait_for "done ${1%% *}" "$2"; }
# Ends the pages and waits for the driver's end.
quit() {
  say quit 1
  wait_gone "$pid" || stop "the pages did not end" 5
  wait "$pid"
}
