#!/usr/bin/env bash
# Runs the xscreensaver daemon on a virtual screen for a prepared home folder, whose ~/.xscreensaver
# names the saver to run, makes the daemon blank the screen at once and takes a picture of the screen.
#
# Usage: XScreenSaverEndToEnd.sh <home folder> <picture.png> <ScreenGrab program> [seconds to wait]
#
# xscreensaver runs no saver for root: run as root, the script makes a throwaway user for the run, who
# gets the home folder (its parents must be open to others), and removes the user at the end. Run as
# an ordinary user, the daemon runs as that user.
# Prints what it saw: the daemon's launch lines, the processes the saver left running, the picture.
# Exit code 0 when the picture was taken, 1 on a failure, 2 when a needed program is missing.
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  [ $# -ge 3 ] || { sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 1; }
  for tool in xvfb-run xauth xscreensaver xscreensaver-command; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed" >&2; exit 2; }
  done
  if [ "$(id -u)" = 0 ]; then
    if ! command -v useradd > /dev/null || ! command -v runuser > /dev/null; then
      echo "SKIP: useradd and runuser are needed to run the daemon as an ordinary user" >&2
      exit 2
    fi
  fi
  exec xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" "$0" --inside "$@"
fi

shift
home=$(cd "$1" && pwd)
shot=$2
grab=$3
wait_seconds=${4:-8}
log=$home/xscreensaver.log
user=
daemon=

cleanup() {
  if [ -n "$daemon" ]; then
    as_daemon_user xscreensaver-command -exit > /dev/null 2>&1 || kill "$daemon" 2> /dev/null || true
    wait "$daemon" 2> /dev/null || true
  fi
  if [ -n "$user" ]; then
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

as_daemon_user() {
  local environment=(HOME="$home" DISPLAY="$DISPLAY" XAUTHORITY="$home/.Xauthority" PATH="$PATH"
    LANG=C.UTF-8)
  if [ -n "$user" ]; then
    runuser -u "$user" -- env -i "${environment[@]}" "$@"
  else
    env -u QT_QPA_PLATFORM "${environment[@]}" "$@"
  fi
}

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
