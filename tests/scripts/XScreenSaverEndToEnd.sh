#!/usr/bin/env bash
# On a virtual screen of its own, for a prepared home folder: the wizard installs the first saver of its
# program folder (the start page's Install, then the install page's Install); the xscreensaver daemon is
# started and blanks the screen, and once the daemon has launched the saver (and the screen shows the
# saver's colour, when one is given) a picture of the screen is taken; then the daemon's settings tool
# runs until its preview pane has a saver process, and the saver processes are listed.
#
# Usage: XScreenSaverEndToEnd.sh <home folder> <picture.png> <ScreenGrab program> <wizard>
#   ZANTO_E2E_LANG    the wizard's LANG (default C.UTF-8)
#   ZANTO_E2E_COLOUR=<ScreenColour program> <R> <G> <B>: the colour of the saver's picture, which most of
#                     the screen shows before its picture is taken
#   ZANTO_E2E_MATE=1  afterwards mate-screensaver, activated, must show that colour on most of the
#                     screen
#
# The wizard finds the daemon neither running nor starting with the session, so it starts it and adds
# its autostart entry; the script says whether it did, then runs the daemon itself with a log.
# xscreensaver runs no saver for root: run as root, the script makes a throwaway user for the run, who
# gets the home folder (its parents must be open to others), and removes the user at the end. Run as
# an ordinary user, the daemon runs as that user.
# Prints what it saw: the daemon's launch lines, the processes the saver left running, the picture.
# Exit code 0 when the picture was taken, 1 on a failure, 2 when a needed program is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != --inside ]; then
  [ $# -eq 4 ] || { sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 1; }
  for tool in Xvfb xauth xscreensaver xscreensaver-command xscreensaver-settings xdotool; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed" >&2; exit 2; }
  done
  if [ "$(id -u)" = 0 ]; then
    if ! command -v useradd > /dev/null || ! command -v runuser > /dev/null; then
      echo "SKIP: useradd and runuser are needed to run the daemon as an ordinary user" >&2
      exit 2
    fi
  fi
  # -noreset keeps the screen's resources when the last client leaves.
  exec "$here/../support/xvfb-run.sh" -s "-screen 0 1024x768x24 -noreset" "$0" --inside "$@"
fi

# The pages in either language: "ZANTO Wizard", "ZANTO-Assistent".
# shellcheck disable=SC2034 # read by XSteps.sh
X_STEPS_TITLE='^ZANTO[ -]'
# shellcheck source=XSteps.sh
. "$here/XSteps.sh"
# shellcheck source=ThrowawayUser.sh
. "$here/ThrowawayUser.sh"
shift
home=$(cd "$1" && pwd)
shot=$2
grab=$3
wizard=$4
log=$home/xscreensaver.log
user=
daemon=
wizard_pid=
colour_tool=
[ -z "${ZANTO_E2E_COLOUR:-}" ] || read -r colour_tool red green blue <<< "$ZANTO_E2E_COLOUR"
# Waits until more than a share of the screen (in per cent) shows the saver's colour: true once it does
# within the seconds given.
shows_colour() { QT_QPA_PLATFORM=xcb "$colour_tool" --share "$1" "$red" "$green" "$blue" "${@:2}"; }

cleanup() {
  [ -z "$wizard_pid" ] || kill "$wizard_pid" 2> /dev/null || true
  # Also a daemon that the wizard started.
  as_daemon_user xscreensaver-command -exit > /dev/null 2>&1 || true
  if [ -n "$daemon" ]; then
    kill "$daemon" 2> /dev/null || true
    wait "$daemon" 2> /dev/null || true
  fi
  if [ -n "$user" ]; then
    # What is left of the throwaway user's programs (a wizard that hung) ends with it; the daemon's
    # savers end a moment after it.
    pkill -KILL -u "$user" 2> /dev/null || true
    remove_throwaway_user "$user" || true
  fi
}
trap cleanup EXIT

# The daemon's user shares this virtual screen through a copy of its key.
xauth -f "$XAUTHORITY" nlist | xauth -q -f "$home/.Xauthority" nmerge -
# Without a fade the daemon starts its saver at once (xprop: Debian package x11-utils); the wizard's
# settings file leaves the fade to this resource. Without xprop it fades first, three seconds longer.
if command -v xprop > /dev/null; then
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER $'XScreenSaver.fade: False\n'
fi
# A runtime folder of the run's own: the wizard's instance socket is nobody else's.
mkdir -m 700 "$home/run"
if [ "$(id -u)" = 0 ]; then
  user=zxss$$
  add_throwaway_user "$user" "$home"
  chown -R "$user:" "$home"
  echo "Running the daemon as the throwaway user $user (home $home)"
fi

# Each program gets a session bus of its own that ends with it, so nothing of the user's outlives the run.
session_bus=()
command -v dbus-run-session > /dev/null && session_bus=(dbus-run-session --)
as_daemon_user() {
  local environment=(HOME="$home" DISPLAY="$DISPLAY" XAUTHORITY="$home/.Xauthority" PATH="$PATH"
    LANG=C.UTF-8 XDG_RUNTIME_DIR="$home/run")
  if [ -n "$user" ]; then
    runuser -u "$user" -- env -i "${environment[@]}" "${session_bus[@]}" "$@"
  else
    env -u QT_QPA_PLATFORM "${environment[@]}" "${session_bus[@]}" "$@"
  fi
}
daemon_answers() { as_daemon_user xscreensaver-command -version; }
daemon_gone() { ! daemon_answers; }

# A step that did not come: what it waited for, and the screen as it was, for a person to look at.
step_failed() {
  echo "Timed out waiting for: $1" >&2
  QT_QPA_PLATFORM=xcb "$grab" "$home/failed-step.png" || true
  echo "The screen at the failed step: $home/failed-step.png" >&2
  exit 1
}
# Waits until another page than the one given is in front and has the keyboard; names it in $shown.
next_page() {
  shown=$(wait_page "$1") || step_failed "a page after $1"
  wait_focus "$shown" || step_failed "the keyboard on page $shown"
}
notices() { if [ -f "$home/dialogs.log" ]; then grep -c . "$home/dialogs.log" || true; else echo 0; fi; }
more_notices() { [ "$(notices)" -gt "$1" ]; }
type_text() { xdotool type --delay 20 "$1"; }
# Starts the wizard; with "log" it answers its boxes itself and writes them to dialogs.log. The
# screen positions are those of a 1024 x 768 screen.
start_wizard() {
  local answering=()
  [ "${1:-}" = log ] && answering=(ZANTOWIZ_DIALOG_LOG="$home/dialogs.log")
  as_daemon_user env LANG="${ZANTO_E2E_LANG:-C.UTF-8}" "${answering[@]}" "$wizard" >> "$home/wizard.log" 2>&1 &
  wizard_pid=$!
  next_page none
}
# The start page's Quit, and the wizard's end.
quit_wizard() {
  click 332 542
  X_STEPS_TIMEOUT=10 wait_gone "$wizard_pid" || kill "$wizard_pid" 2> /dev/null || true
  wait "$wizard_pid" 2> /dev/null || true
  wizard_pid=
}

if [ -n "${ZANTO_E2E_MAKE:-}" ]; then
  # The wizard makes the saver "Colours" of the pictures in that folder, through its pages and the
  # picture dialog, as a person does by keyboard (the saver root is the package's: the user's own).
  root=${ZANTO_E2E_ROOT:-$home/.local/share/zantowiz-program}
  start_wizard
  click 332 314 # start page: New
  next_page "$shown"
  new=$shown
  type_text 'Pictures of known colours' # the comment field has the focus
  key Tab
  type_text Colours
  key Return
  wait_file "$root/Colours/ZANTO/ZANTO.SEQ" || step_failed "the saver Colours"
  next_page "$new"
  type_text Show # the sequence name has the focus
  key Tab Tab space
  next_page "$shown"
  key space # the action page's Edit button
  next_page "$shown"
  editor=$shown
  key space # browse: the picture dialog, in its file name field
  wait_box > /dev/null || step_failed "the picture dialog"
  type_text "$ZANTO_E2E_MAKE/"
  key Return
  key alt+n
  type_text "$(cd "$ZANTO_E2E_MAKE" && printf '"%s" ' *.bmp)"
  key Return
  has_pictures() { ls "$root/Colours/ZANTO/"*.bmp; }
  wait_until has_pictures || step_failed "the pictures in the saver"
  wait_focus "$editor" || step_failed "the keyboard back on the editor"
  key Tab Tab Tab Tab space # past speed, method and Back to Save: the Done box
  wait_box > /dev/null || step_failed "the Done box"
  key Return
  wait_focus "$editor" || step_failed "the keyboard back on the editor"
  key shift+Tab space # Back to the definition page
  next_page "$editor"
  click 332 542 # Back to the new saver page
  next_page "$shown"
  click 332 542 # Back to the start page
  next_page "$shown"
  quit_wizard
fi

# The wizard installs the saver, answering its notices itself.
start_wizard log
before=$(notices)
click 332 428 # start page: Install
next_page "$shown"
install=$shown
click 332 380 # install page: Install
wait_until more_notices "$before" || step_failed "the install's notice"
echo "--- The wizard's notices:"
cat "$home/dialogs.log"
wait_focus "$install" || step_failed "the keyboard back on the install page"
click 332 542 # install page: Back
next_page "$install"
quit_wizard
echo "--- The daemon's settings after the install (mode, selected):"
grep -E '^(mode|selected):' "$home/.xscreensaver" || true
echo "--- The daemon after the install:"
if wait_until daemon_answers; then
  echo "the daemon runs"
fi
autostart=$home/.config/autostart/xscreensaver.desktop
if [ -f "$autostart" ] && desktop-file-validate "$autostart"; then
  echo "its autostart entry is valid: $(grep '^Exec=' "$autostart")"
fi
# The daemon the wizard started is ended: the script runs one with a log.
as_daemon_user xscreensaver-command -exit > /dev/null 2>&1 || true
wait_until daemon_gone || true

# Now and then a freshly started daemon never answers (its log stops after "running in process"):
# such a daemon is ended and started again.
for attempt in 1 2 3; do
  as_daemon_user xscreensaver --no-splash --log "$log" > /dev/null 2>&1 &
  daemon=$!
  X_STEPS_TIMEOUT=15 wait_until daemon_answers && break
  echo "The daemon did not answer (attempt $attempt); its log ends:" >&2
  tail -n 5 "$log" >&2 || true
  kill "$daemon" 2> /dev/null || true
  wait "$daemon" 2> /dev/null || true
  daemon=
done
[ -n "$daemon" ] || exit 1
as_daemon_user xscreensaver-command -activate
# The daemon logs each saver it launches (the visual probe aside).
launched() { grep -v 'forked "xscreensaver-gl-visual"' "$log" | grep -q 'forked "'; }
wait_until launched || step_failed "the daemon's launch of a saver"
# The saver's picture comes in by its transition, then fills the screen.
[ -z "$colour_tool" ] || shows_colour 90 30 || true

echo "--- The daemon's settings (mode, selected):"
grep -E '^(mode|selected):' "$home/.xscreensaver" || true
echo "--- What the daemon launched, and what the saver said:"
grep -v -E 'xscreensaver-(auth|systemd|gl-visual)' "$log" | grep -E 'forked|child pid|ZANTO|error' || true
if [ -n "$user" ]; then
  echo "--- The saver's processes:"
  pgrep -a -u "$user" | grep -v -E ' xscreensaver' || true
fi
QT_QPA_PLATFORM=xcb "$grab" "$shot"
echo "--- The screen's picture: $shot"
as_daemon_user xscreensaver-command -deactivate > /dev/null 2>&1 || true

# The settings tool shows the chosen saver in its preview pane: it runs until a saver process draws
# into a window of its own.
as_daemon_user sh -c 'xscreensaver-settings --debug > "$HOME/settings.log" 2>&1 & echo $! > "$HOME/settings.pid"; wait' &
settings=$!
previewing() { pgrep -u "${user:-$(id -u)}" -f 'ZANTO\.SCR .*--window-id'; }
wait_until previewing || echo "The settings tool previewed no saver" >&2
echo "--- The saver processes while the settings tool runs:"
pgrep -a -u "${user:-$(id -u)}" -f 'ZANTO\.SCR|zanto-saver' || true
kill "$(cat "$home/settings.pid")" 2> /dev/null || true
wait "$settings" 2> /dev/null || true
echo "--- What the settings tool said about the saver:"
grep -E 'ZANTO|zanto|unknown switch' "$home/settings.log" || true

# mate-screensaver, on a session bus of its own, activated: what it shows.
if [ -n "${ZANTO_E2E_MATE:-}" ]; then
  as_daemon_user xscreensaver-command -exit > /dev/null 2>&1 || true
  kill "$daemon" 2> /dev/null || true
  wait "$daemon" 2> /dev/null || true
  daemon=
  echo "--- mate-screensaver's settings (mode, themes):"
  as_daemon_user sh -c 'gsettings get org.mate.screensaver mode; gsettings get org.mate.screensaver themes'
  as_daemon_user sh -c 'mate-screensaver --no-daemon > "$HOME/mate.log" 2>&1 &
    saver=$!
    for _ in $(seq 250); do mate-screensaver-command --query > /dev/null 2>&1 && break; sleep 0.02; done
    mate-screensaver-command --activate && touch "$HOME/mate-activated"
    for _ in $(seq 3000); do [ -e "$HOME/mate-done" ] && break; sleep 0.02; done
    kill "$saver"' &
  mate_session=$!
  if wait_file "$home/mate-activated" && shows_colour 50 20 "$home/mate-screen.png"; then
    echo "mate-screensaver shows the saver"
  fi
  touch "$home/mate-done"
  wait "$mate_session" 2> /dev/null || true
fi
