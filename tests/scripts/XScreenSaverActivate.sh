#!/usr/bin/env bash
# On a virtual screen, for each settings file <folder>/*.xscreensaver: the xscreensaver daemon is started
# with a home folder of its own that holds the file as ~/.xscreensaver, is told to blank the screen, and
# its log is read for the saver it starts.
#
# Usage: XScreenSaverActivate.sh <folder>
#
# Prints one line a file: its name, a tab, then "runs", a tab and the command as the daemon logs it, or
# "blanks" when the daemon started no saver. xscreensaver runs no saver for root: run as root, the script
# makes a throwaway user for the run (the folder's parents must be open to others) and removes it at the
# end. Exit code 0 when every file was read, 1 on a failure, 2 when a needed program is missing.
# $ZANTO_XVFB_RUN names the virtual screen's runner (default the tests' own, which takes a display that
# no other run has).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != --inside ]; then
  [ $# -eq 1 ] || { sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 1; }
  for tool in Xvfb xauth xscreensaver xscreensaver-command; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed" >&2; exit 2; }
  done
  if [ "$(id -u)" = 0 ] && { ! command -v useradd > /dev/null || ! command -v runuser > /dev/null; }; then
    echo "SKIP: useradd and runuser are needed to run the daemon as an ordinary user" >&2
    exit 2
  fi
  # -noreset keeps the screen's resources when the last client leaves.
  exec "${ZANTO_XVFB_RUN:-$here/../support/xvfb-run.sh}" -a -s "-screen 0 640x480x24 -nolisten tcp -noreset" \
    "$0" --inside "$@"
fi

# shellcheck source=XSteps.sh
. "$here/XSteps.sh"
# shellcheck source=ThrowawayUser.sh
. "$here/ThrowawayUser.sh"
folder=$(cd "$2" && pwd)
user=
daemon=

cleanup() {
  stop_daemon
  # The daemon's savers end a moment after it.
  [ -z "$user" ] || remove_throwaway_user "$user" || true
}
trap cleanup EXIT

if [ "$(id -u)" = 0 ]; then
  user=zxsa$$
  add_throwaway_user "$user" "$folder"
fi
# The daemon's user shares this virtual screen through a copy of its key.
touch "$folder/Xauthority"
xauth -f "$XAUTHORITY" nlist | xauth -q -f "$folder/Xauthority" nmerge -
[ -z "$user" ] || chown "$user:" "$folder/Xauthority"
# Without a fade the daemon starts its saver at once (xprop: Debian package x11-utils). Without xprop
# it fades first, which takes about three seconds a file longer.
if command -v xprop > /dev/null; then
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER $'XScreenSaver.fade: False\n'
fi

as_daemon_user() {
  local home=$1
  shift
  local environment=(HOME="$home" DISPLAY="$DISPLAY" XAUTHORITY="$folder/Xauthority" PATH="$PATH" LANG=C.UTF-8)
  if [ -n "$user" ]; then
    runuser -u "$user" -- env -i "${environment[@]}" "$@"
  else
    env -i "${environment[@]}" "$@"
  fi
}

stop_daemon() {
  [ -n "$daemon" ] || return 0
  as_daemon_user "$home" xscreensaver-command -exit > /dev/null 2>&1 || kill "$daemon" 2> /dev/null || true
  wait "$daemon" 2> /dev/null || true
  daemon=
}

for file in "$folder"/*.xscreensaver; do
  name=$(basename "$file" .xscreensaver)
  home=$folder/home-$name
  log=$home/log
  mkdir -p "$home"
  cp "$file" "$home/.xscreensaver"
  [ -z "$user" ] || chown -R "$user:" "$home"
  # Now and then a freshly started daemon never answers: such a daemon is ended and started again.
  for attempt in 1 2 3; do
    as_daemon_user "$home" xscreensaver --no-splash --verbose --log "$log" > /dev/null 2>&1 &
    daemon=$!
    X_STEPS_TIMEOUT=10 wait_until as_daemon_user "$home" xscreensaver-command -activate && break
    echo "The daemon did not answer for $name (attempt $attempt)" >&2
    kill "$daemon" 2> /dev/null || true
    wait "$daemon" 2> /dev/null || true
    daemon=
  done
  [ -n "$daemon" ] || exit 1
  # Once it has chosen, the daemon logs when it will choose again.
  if ! X_STEPS_TIMEOUT=10 wait_until grep -q "next cycle" "$log"; then
    echo "The daemon chose no saver for $name; its log ends:" >&2
    tail -n 5 "$log" >&2
    exit 1
  fi
  started=$(grep -E '^xscreensaver-gfx: .* forked "' "$log" | grep -v 'forked "xscreensaver-gl-visual"' || true)
  if [ -z "$started" ]; then
    printf '%s\tblanks\n' "$name"
  else
    printf '%s\truns\t%s\n' "$name" "$(sed -E 's/^[^"]*"(.*)" in pid .*$/\1/' <<< "$started")"
  fi
  stop_daemon
done
