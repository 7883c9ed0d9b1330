#!/usr/bin/env bash
# The idle mode under a real session: a headless compositor (Mutter, sway) or a virtual X server, with a
# private session bus, a saver installed in a home folder of the run's own, and zanto-idle with a delay of
# 1 s. Checks that the saver's window appears, that input through the session's own means ends it, and
# that a lock of the screen ends it and keeps the next idle from showing it, that an inhibitor held
# through org.freedesktop.ScreenSaver and (on the X server) a running saver host do the same, and that
# a second watcher ends quietly.
#
# Usage: IdleShow.sh mutter|sway|x11 <zanto-idle> <ZANTO.SCR> <session-peer> [<screenshot.png>]
#
# Prints what it saw, with the time from the input to the show's end and the watcher's processor time.
# sway refuses to run as root: run as root, the script makes a throwaway user for the run and removes it
# at the end. Exit code 0 when all holds, 1 on a failure, 2 when a needed program is missing.
set -euo pipefail

mode=$1
if [ "${2:-}" != --inside ]; then
  [ $# -ge 4 ] || { sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 1; }
  case $mode in
    mutter) tools=(mutter gdbus) ;;
    sway) tools=(sway wtype) ;;
    x11) tools=(Xvfb xdotool) ;;
    *) echo "unknown mode $mode" >&2; exit 1 ;;
  esac
  for tool in dbus-run-session "${tools[@]}"; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed (scripts/deps.sh installs it)" >&2; exit 2; }
  done
  # shellcheck source=../scripts/ThrowawayUser.sh
  . "$(dirname "$0")/../scripts/ThrowawayUser.sh"
  user=
  work=$(mktemp -d "${TMPDIR:-/tmp}/zanto-idle-XXXXXX")
  cleanup() {
    rm -rf "$work"
    [ -z "$user" ] || remove_throwaway_user "$user" || true
  }
  trap cleanup EXIT
  mkdir "$work/bin"
  cp "$2" "$work/bin/zanto-idle"
  cp "$3" "$work/bin/ZANTO.SCR"
  cp "$4" "$work/bin/session-peer"
  cp "$0" "$work/bin/IdleShow.sh"
  shot=${5:-}
  [ -z "$shot" ] || shot=$(realpath -m "$shot")
  status=0
  # The inner run takes a picture of the screen only when one is asked for.
  inner_shot=
  [ -z "$shot" ] || inner_shot=$work/shot.png
  if [ "$mode" = sway ] && [ "$(id -u)" = 0 ]; then
    if ! command -v useradd > /dev/null || ! command -v runuser > /dev/null; then
      echo "SKIP: sway refuses root, and useradd and runuser are needed to run it as an ordinary user" >&2
      exit 2
    fi
    user=zidle$$
    add_throwaway_user "$user" "$work"
    chown -R "$user:" "$work"
    chmod 755 "$work"
    runuser -u "$user" -- env -i PATH="$PATH" LANG=C.UTF-8 \
      dbus-run-session -- "$work/bin/IdleShow.sh" "$mode" --inside "$work" "$inner_shot" || status=$?
  else
    env -i PATH="$PATH" LANG=C.UTF-8 \
      dbus-run-session -- "$work/bin/IdleShow.sh" "$mode" --inside "$work" "$inner_shot" || status=$?
  fi
  if [ -n "$shot" ] && [ -f "$work/shot.png" ]; then cp "$work/shot.png" "$shot"; fi
  exit "$status"
fi

work=$3
bin=$work/bin
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
export GSETTINGS_BACKEND=memory QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
}
trap finish EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- watcher log" >&2
  grep -v '^\[' "$work/idle.log" >&2 || true
  exit 1
}
# A pipe that nothing writes to: reading it with a time limit pauses without starting a process.
exec {pause}<> <(:)
# Waits up to 20 seconds for the command in $1 to succeed, looking every 20 ms.
wait_for() {
  local tries
  for ((tries = 0; tries < 1000; tries++)); do
    eval "$1" && return 0
    read -r -t 0.02 -u "$pause" || true
  done
  return 1
}
# Starts a session peer (session-peer <mode>) whose input stays open; its output goes to <name>.log, and
# each line written to the descriptor in peer_<name> asks it for one step; pid_<name> is its process.
start_peer() {
  mkfifo "$work/$1.in"
  "$bin/session-peer" "$2" < "$work/$1.in" > "$work/$1.log" 2>&1 &
  pids+=($!)
  eval "pid_$1=$!"
  local fd
  exec {fd}> "$work/$1.in"
  eval "peer_$1=$fd"
}
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# The installed saver: the engine with its settings and one red picture.
windows=$XDG_DATA_HOME/ZANTOWiz/Windows
mkdir -p "$windows/ZANTO"
cp "$bin/ZANTO.SCR" "$windows/"
printf '[INDEX]\r\nPalette=256col\r\nSpeed=0\r\n[Zanto]\r\nCurrent=ZANTO\r\nItems=1\r\n01=ZANTO|No Comment\r\n' \
  > "$windows/ZANTO.INI"
printf '[INDEX]\r\nItems=1\r\nSpeed=1\r\n01=ZANTO\r\n[ZANTO]\r\nItems=1\r\n01=RED.BMP\r\n' > "$windows/ZANTO/ZANTO.SEQ"
{
  printf 'BM\xf6\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x08\x00\x00\x00\x08\x00\x00\x00'
  printf '\x01\x00\x18\x00\x00\x00\x00\x00\xc0\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  for _ in $(seq 64); do printf '\x00\x00\xff'; done
} > "$windows/ZANTO/RED.BMP"

case $mode in
  mutter)
    mutter --headless --wayland --no-x11 --virtual-monitor 640x480 --wayland-display=wayland-idle \
      > "$work/compositor.log" 2>&1 &
    pids+=($!)
    export WAYLAND_DISPLAY=wayland-idle
    wait_for 'gdbus introspect --session --dest org.gnome.Mutter.RemoteDesktop --object-path /org/gnome/Mutter/RemoteDesktop > /dev/null 2>&1' ||
      fail "Mutter did not come up: $(tail -3 "$work/compositor.log")"
    start_peer remote mutter
    wait_for 'grep -q "ready" "$work/remote.log"' || fail "no remote-desktop session: $(cat "$work/remote.log")"
    give_input() {
      local moves
      moves=$(grep -c moved "$work/remote.log" || true)
      echo >&"$peer_remote"
      wait_for '[ "$(grep -c moved "$work/remote.log")" -gt "$moves" ]'
    }
    ;;
  sway)
    printf 'output * resolution 640x480\n' > "$work/sway.config"
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
      sway -c "$work/sway.config" > "$work/compositor.log" 2>&1 &
    pids+=($!)
    wait_for 'ls "$XDG_RUNTIME_DIR"/wayland-* > /dev/null 2>&1' || fail "sway did not come up: $(tail -3 "$work/compositor.log")"
    WAYLAND_DISPLAY=$(basename "$(ls "$XDG_RUNTIME_DIR"/wayland-* | grep -v lock | head -1)")
    export WAYLAND_DISPLAY
    give_input() { wtype -k space; }
    ;;
  x11)
    # The server takes the first free display; one that loses it to another server starting at the
    # same moment ends, and another is started.
    for _ in 1 2 3; do
      : > "$work/display"
      Xvfb -displayfd 5 -screen 0 640x480x24 -nolisten tcp 5> "$work/display" > "$work/compositor.log" 2>&1 &
      server=$!
      wait_for '[ -s "$work/display" ] || ! kill -0 "$server" 2> /dev/null' || true
      [ -s "$work/display" ] && kill -0 "$server" 2> /dev/null && break
      kill "$server" 2> /dev/null || true
    done
    pids+=("$server")
    [ -s "$work/display" ] || fail "Xvfb did not come up: $(tail -3 "$work/compositor.log")"
    export DISPLAY=:$(cat "$work/display")
    give_input() { xdotool key space; }
    ;;
esac

WAYLAND_DEBUG=client "$bin/zanto-idle" --delay 1 > "$work/idle.log" 2>&1 &
idle=$!
pids+=($idle)
wait_for 'grep -q "zanto-idle: watching" "$work/idle.log"' || fail "the watcher did not start"
grep "zanto-idle: watching" "$work/idle.log"

wait_for 'grep -q "show started, process" "$work/idle.log"' || fail "no show after the delay"
show=$(grep -o "show started, process [0-9]*" "$work/idle.log" | grep -o "[0-9]*$")
if [ "$mode" = x11 ]; then
  wait_for 'xdotool search --onlyvisible --pid "$show" > /dev/null 2>&1' || fail "the saver's window did not appear"
  echo "the saver's window appears on the X screen"
else
  # The engine's own protocol log: a full-screen toplevel whose surface gets a picture.
  wait_for 'grep -q "xdg_toplevel@[0-9]*.set_fullscreen" "$work/idle.log" && grep -A1000 set_fullscreen "$work/idle.log" | grep -q "wl_surface@[0-9]*.attach(wl_buffer"' ||
    fail "the saver's window did not appear full screen on $WAYLAND_DISPLAY"
  echo "the saver's window appears full screen on $mode's Wayland display"
fi
if [ "$mode" = sway ] && [ -n "${4:-}" ] && command -v grim > /dev/null; then
  sleep 1 # the first picture fades in
  grim "$4" || true
fi

start=$(now_ms)
give_input
wait_for '! kill -0 "$show" 2> /dev/null' || fail "the show did not end at the input"
echo "the show ended $(( $(now_ms) - start )) ms after the input"
wait_for 'grep -q "show ended" "$work/idle.log"' || fail "the watcher did not see the show end"

# A second watcher ends at once.
second=0
"$bin/zanto-idle" --delay 1 > "$work/second.log" 2>&1 || second=$?
[ "$second" = 0 ] && grep -q "runs already" "$work/second.log" || fail "a second watcher: code $second, $(cat "$work/second.log")"
echo "a second watcher ends quietly"

# The screen locks during the show: the show ends, and the locked screen shows nothing.
start_peer shield lock
wait_for 'grep -q "ready" "$work/shield.log"' || fail "no stand-in screen shield: $(cat "$work/shield.log")"
wait_for '[ "$(grep -c "show started" "$work/idle.log")" = 2 ]' || fail "no second show"
show=$(grep -o "show started, process [0-9]*" "$work/idle.log" | tail -1 | grep -o "[0-9]*$")
echo >&"$peer_shield"
wait_for '! kill -0 "$show" 2> /dev/null' || fail "the show did not end when the screen locked"
echo "the show ends when the screen locks"
give_input
wait_for 'grep -q "idle, but the session is locked" "$work/idle.log"' || fail "the locked idle was not seen"
exec {peer_shield}>&-

# An inhibitor: the next idle shows nothing.
start_peer inhibitor inhibit
wait_for 'grep -q "inhibited" "$work/inhibitor.log"' || fail "the inhibitor could not inhibit: $(cat "$work/inhibitor.log")"
give_input
wait_for 'grep -q "idle, but idle is inhibited" "$work/idle.log"' || fail "the inhibited idle was not seen"
[ "$(grep -c "show started" "$work/idle.log")" = 2 ] || fail "a show started while idle was inhibited"
echo "an inhibitor keeps the saver from showing"

# The inhibiting program ends: its inhibitor goes with it, and the next idle shows the saver again.
exec {peer_inhibitor}>&-
wait_for '! kill -0 "$pid_inhibitor" 2> /dev/null' || fail "the inhibitor did not end"
give_input
wait_for '[ "$(grep -c "show started" "$work/idle.log")" = 3 ]' || fail "no show after the inhibitor ended"
give_input
wait_for '[ "$(grep -c "show ended" "$work/idle.log")" = 3 ]' || fail "the third show did not end"
echo "an inhibitor ends with its program"

# Another saver host runs on this X display: the next idle shows nothing.
if [ "$mode" = x11 ]; then
  cp "$(command -v sleep)" "$work/xscreensaver"
  "$work/xscreensaver" 60 &
  pids+=($!)
  give_input
  wait_for 'grep -q "idle, but the saver host xscreensaver runs" "$work/idle.log"' || fail "the running host was not seen"
  echo "a running saver host keeps the saver from showing"
fi

# The watcher's processor time so far (clock ticks of user and system time).
read -r -a stat < "/proc/$idle/stat"
echo "watcher processor time: $(( (stat[13] + stat[14]) * 1000 / $(getconf CLK_TCK) )) ms"
