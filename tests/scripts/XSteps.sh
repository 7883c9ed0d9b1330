# shellcheck shell=sh
# Steps shared by the test scripts that drive the programs on a virtual X server (sourced: . XSteps.sh).
# Each wait watches what it waits for (the keyboard focus, a file, a process) and gives up after
# $X_STEPS_TIMEOUT seconds (default 30); none sleeps a fixed time. Keys go to the window with the
# keyboard focus, so a script waits for the focus to reach a window before it types there.

# Runs the command until it succeeds (its output discarded), every 50 ms; 1 when it never does in
# time. The clock is read once a second, as each reading is a process of its own.
wait_until() {
  x_steps_end=$(($(date +%s) + ${X_STEPS_TIMEOUT:-30}))
  x_steps_tries=0
  until "$@" > /dev/null 2>&1; do
    x_steps_tries=$((x_steps_tries + 1))
    if [ $((x_steps_tries % 20)) = 0 ]; then
      [ "$(date +%s)" -lt "$x_steps_end" ] || return 1
    fi
    sleep 0.05
  done
}

# The window with the keyboard focus.
focused_window() { xdotool getwindowfocus -f 2> /dev/null; }
focus_is() { [ "$(focused_window)" = "$1" ]; }
# True when the focus is on a window other than the one given (and names it in x_steps_focus).
focus_left() { x_steps_focus=$(focused_window) && [ -n "$x_steps_focus" ] && [ "$x_steps_focus" != "$1" ]; }
# The title of the wizard's pages as a pattern; set X_STEPS_TITLE before sourcing for pages in
# another language.
x_steps_title=${X_STEPS_TITLE:-'^ZANTO Wizard$'}
# True when a wizard page other than the window given is on the screen (and names the newest in
# x_steps_page).
page_shown() {
  x_steps_page=$(xdotool search --onlyvisible --name "$x_steps_title" | tail -n1)
  [ -n "$x_steps_page" ] && [ "$x_steps_page" != "$1" ]
}
box_focused() {
  focus_left "$1" && ! xdotool getwindowname "$x_steps_focus" | grep -q -E -- "$x_steps_title"
}

# Waits until the keyboard focus is on the window given.
wait_focus() { wait_until focus_is "$1"; }
# Waits until a wizard page other than the window given is on the screen, and prints it. Before
# keys go to it, wait_focus waits for it to take the keyboard.
wait_page() { wait_until page_shown "$1" && echo "$x_steps_page"; }
# Waits until the keyboard focus is on a box or dialog (a window that is no wizard page), and
# prints it.
wait_box() { wait_until box_focused none && echo "$x_steps_focus"; }

wait_file() { wait_until [ -e "$1" ]; }
# Waits until the process has ended.
wait_gone() { wait_until not_running "$1"; }
not_running() { ! kill -0 "$1"; }

click() { xdotool mousemove "$1" "$2" click 1; }
key() { xdotool key --delay 40 "$@"; }
