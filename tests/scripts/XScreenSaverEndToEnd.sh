#!/usr/bin/env bash
# On a virtual screen, for a prepared home folder: the wizard installs the first saver of its program
# folder (the start page's Install, then the install page's Install); the xscreensaver daemon is
# started, blanks the screen at once, and a picture of the screen is taken; then the daemon's settings
# tool runs for a few seconds, and the saver processes it started are listed.
#
# Usage: XScreenSaverEndToEnd.sh <home folder> <picture.png> <ScreenGrab program> <wizard> [seconds]
#   ZANTO_E2E_LANG    the wizard's LANG (default C.UTF-8)
#   ZANTO_E2E_MATE=<ScreenColour program> <R> <G> <B>: afterwards mate-screensaver, activated, must show
#                     that colour on most of the screen
#
# The wizard finds the daemon neither running nor starting with the session, so it starts it and adds
# its autostart entry; the script says whether it did, then runs the daemon itself with a log.
# xscreensaver runs no saver for root: run as root, the script makes a throwaway user for the run, who
# gets the home folder (its parents must be open to others), and removes the user at the end. Run as
# an ordinary user, the daemon runs as that user.
# Prints what it saw: the daemon's launch lines, the processes the saver left running, the picture.
# Exit code 0 when the picture was taken, 1 on a failure, 2 when a needed program is missing.
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  [ $# -ge 4 ] || { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 1; }
  for tool in xvfb-run xauth xscreensaver xscreensaver-command xscreensaver-settings xdotool; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed" >&2; exit 2; }
  done
  if [ "$(id -u)" = 0 ]; then
    if ! command -v useradd > /dev/null || ! command -v runuser > /dev/null; then
      echo "SKIP: useradd and runuser are needed to run the daemon as an ordinary user" >&2
      exit 2
    fi
  fi
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" --inside "$@"
fi

shift
home=$(cd "$1" && pwd)
shot=$2
grab=$3
wizard=$4
wait_seconds=${5:-8}
log=$home/xscreensaver.log
user=
daemon=
wizard_pid=

cleanup() {
  [ -z "$wizard_pid" ] || kill "$wizard_pid" 2> /dev/null || true
  # Also a daemon that the wizard started.
  as_daemon_user xscreensaver-command -exit > /dev/null 2>&1 || true
  if [ -n "$daemon" ]; then
    kill "$daemon" 2> /dev/null || true
    wait "$daemon" 2> /dev/null || true
  fi
  if [ -n "$user" ]; then
    # What is left of the throwaway user's programs (a wizard that hung) ends with it.
    pkill -KILL -u "$user" 2> /dev/null || true
    # The daemon's savers end a moment after it.
    for _ in $(seq 50); do
      userdel "$user" 2> /dev/null && return
      sleep 0.2
    done
    echo "Could not remove the user $user" >&2
  fi
}
trap cleanup EXIT

# The daemon's user shares this virtual screen through a copy of its key.
xauth -f "$XAUTHORITY" nlist | xauth -q -f "$home/.Xauthority" nmerge -
if [ "$(id -u)" = 0 ]; then
  user=zxss$$
  useradd -M -d "$home" -s /bin/sh "$user"
  chown -R "$user:" "$home"
  echo "Running the daemon as the throwaway user $user (home $home)"
fi

# Each program gets a session bus of its own that ends with it, so nothing of the user's outlives the run.
session_bus=()
command -v dbus-run-session > /dev/null && session_bus=(dbus-run-session --)
as_daemon_user() {
  local environment=(HOME="$home" DISPLAY="$DISPLAY" XAUTHORITY="$home/.Xauthority" PATH="$PATH"
    LANG=C.UTF-8)
  if [ -n "$user" ]; then
    runuser -u "$user" -- env -i "${environment[@]}" "${session_bus[@]}" "$@"
  else
    env -u QT_QPA_PLATFORM "${environment[@]}" "${session_bus[@]}" "$@"
  fi
}

wait_for() {
  for _ in $(seq 100); do
    eval "$1" && return 0
    sleep 0.2
  done
  echo "Timed out waiting for: $1" >&2
  return 1
}

# The page in front: the wizard's one visible window of its title (English or German).
page() { as_daemon_user xdotool search --onlyvisible --name '^ZANTO[ -]' 2> /dev/null | tail -n1; }
# A step that did not come: the screen as it was, for a person to look at.
step_failed() {
  QT_QPA_PLATFORM=xcb "$grab" "$home/failed-step.png" || true
  echo "The screen at the failed step: $home/failed-step.png" >&2
  exit 1
}
# Waits until another page than the one given is in front.
next_page() {
  wait_for 'shown=$(page) && [ -n "$shown" ] && [ "$shown" != "'"$1"'" ]' || step_failed
  sleep 0.3
  shown=$(page)
}
windows() { as_daemon_user xdotool search --onlyvisible --class . 2> /dev/null | grep -c . || true; }
# Waits until a window more than `count` is shown (a dialog or a box).
next_window() { wait_for '[ "$(windows)" -gt '"$1"' ]' || step_failed; sleep 0.5; }
notices() { if [ -f "$home/dialogs.log" ]; then grep -c . "$home/dialogs.log" || true; else echo 0; fi; }
key() { as_daemon_user xdotool key --delay 100 "$@"; }
type_text() { as_daemon_user xdotool type --delay 20 "$1"; }
click() { as_daemon_user xdotool mousemove "$1" "$2" click 1; }
# Starts the wizard; with "log" it answers its boxes itself and writes them to dialogs.log. The
# screen positions are those of a 1024 x 768 screen.
start_wizard() {
  local log=()
  [ "${1:-}" = log ] && log=(ZANTOWIZ_DIALOG_LOG="$home/dialogs.log")
  as_daemon_user env LANG="${ZANTO_E2E_LANG:-C.UTF-8}" "${log[@]}" "$wizard" >> "$home/wizard.log" 2>&1 &
  wizard_pid=$!
  next_page none
}
# The start page's Quit, and the wizard's end.
quit_wizard() {
  click 332 542
  for _ in $(seq 50); do
    kill -0 "$wizard_pid" 2> /dev/null || break
    sleep 0.2
  done
  kill "$wizard_pid" 2> /dev/null || true
  wait "$wizard_pid" 2> /dev/null || true
  wizard_pid=
}

if [ -n "${ZANTO_E2E_MAKE:-}" ]; then
  # The wizard makes the saver "Colours" of the pictures in that folder, through its pages and the
  # picture dialog, as a person does by keyboard (the saver root is the package's: the user's own).
  root=${ZANTO_E2E_ROOT:-$home/.local/share/zantowiz-program}
  start_wizard
  start=$shown
  click 332 314 # start page: New
  next_page "$start"
  new=$shown
  type_text 'Pictures of known colours' # the comment field has the focus
  key Tab
  type_text Colours
  key Return
  wait_for '[ -e "$root/Colours/ZANTO/ZANTO.SEQ" ]' || step_failed
  next_page "$new"
  define=$shown
  type_text Show # the sequence name has the focus
  key Tab Tab space
  next_page "$define"
  key space # the action page's Edit button
  next_page "$shown"
  editor=$shown
  count=$(windows)
  key space # browse: the picture dialog, in its file name field
  next_window "$count"
  type_text "$ZANTO_E2E_MAKE/"
  key Return
  key alt+n
  type_text "$(cd "$ZANTO_E2E_MAKE" && printf '"%s" ' *.bmp)"
  key Return
  wait_for '[ -n "$(ls "$root/Colours/ZANTO/"*.bmp 2> /dev/null)" ]' || step_failed
  wait_for '[ "$(windows)" -le "$count" ]' || step_failed
  key Tab Tab Tab Tab space # past speed, method and Back to Save: the Done box
  next_window "$count"
  key Return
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
start=$shown
click 332 428 # start page: Install
next_page "$start"
click 332 380 # install page: Install
wait_for '[ "$(notices)" -gt "$before" ]'
echo "--- The wizard's notices:"
cat "$home/dialogs.log"
sleep 0.5
click 332 542 # install page: Back
next_page "$shown"
quit_wizard
echo "--- The daemon's settings after the install (mode, selected):"
grep -E '^(mode|selected):' "$home/.xscreensaver" || true
echo "--- The daemon after the install:"
if wait_for 'as_daemon_user xscreensaver-command -version > /dev/null 2>&1'; then
  echo "the daemon runs"
fi
autostart=$home/.config/autostart/xscreensaver.desktop
if [ -f "$autostart" ] && desktop-file-validate "$autostart"; then
  echo "its autostart entry is valid: $(grep '^Exec=' "$autostart")"
fi
# The daemon the wizard started is ended: the script runs one with a log.
as_daemon_user xscreensaver-command -exit > /dev/null 2>&1 || true
wait_for '! as_daemon_user xscreensaver-command -version > /dev/null 2>&1' || true

# Now and then a freshly started daemon never answers (its log stops after "running in process"):
# such a daemon is ended and started again.
answered=
for attempt in 1 2 3; do
  as_daemon_user xscreensaver --no-splash --log "$log" > /dev/null 2>&1 &
  daemon=$!
  for _ in $(seq 30); do
    if as_daemon_user xscreensaver-command -version > /dev/null 2>&1; then
      answered=1
      break 2
    fi
    sleep 0.5
  done
  echo "The daemon did not answer (attempt $attempt); its log ends:" >&2
  tail -n 5 "$log" >&2 || true
  kill "$daemon" 2> /dev/null || true
  wait "$daemon" 2> /dev/null || true
  daemon=
done
[ -n "$answered" ] || exit 1
as_daemon_user xscreensaver-command -activate
sleep "$wait_seconds"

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

# The settings tool shows the chosen saver in its preview pane.
as_daemon_user timeout 10 xscreensaver-settings --debug > "$home/settings.log" 2>&1 &
settings=$!
sleep 7
echo "--- The saver processes while the settings tool runs:"
pgrep -a -u "${user:-$(id -u)}" -f 'ZANTO\.SCR|zanto-saver' || true
wait "$settings" 2> /dev/null || true
echo "--- What the settings tool said about the saver:"
grep -E 'ZANTO|zanto|unknown switch' "$home/settings.log" || true

# mate-screensaver, on a session bus of its own, activated: what it shows.
if [ -n "${ZANTO_E2E_MATE:-}" ]; then
  as_daemon_user xscreensaver-command -exit > /dev/null 2>&1 || true
  kill "$daemon" 2> /dev/null || true
  wait "$daemon" 2> /dev/null || true
  daemon=
  read -r colour_tool red green blue <<< "$ZANTO_E2E_MATE"
  echo "--- mate-screensaver's settings (mode, themes):"
  as_daemon_user sh -c 'gsettings get org.mate.screensaver mode; gsettings get org.mate.screensaver themes'
  as_daemon_user sh -c 'mate-screensaver --no-daemon > "$HOME/mate.log" 2>&1 &
    saver=$!
    for _ in $(seq 50); do mate-screensaver-command --query > /dev/null 2>&1 && break; sleep 0.2; done
    mate-screensaver-command --activate && touch "$HOME/mate-activated"
    for _ in $(seq 150); do [ -e "$HOME/mate-done" ] && break; sleep 0.2; done
    kill "$saver"' &
  mate_session=$!
  if wait_for '[ -e "$home/mate-activated" ]' &&
    QT_QPA_PLATFORM=xcb "$colour_tool" "$red" "$green" "$blue" 20 "$home/mate-screen.png"; then
    echo "mate-screensaver shows the saver"
  fi
  touch "$home/mate-done"
  wait "$mate_session" 2> /dev/null || true
fi
