#!/usr/bin/env bash
# Processor time of the idle watcher while it waits: zanto-idle watches with a delay longer than the run,
# so it only waits, under a virtual X server (the X idle counter, asked at most once a second) and under
# a headless Mutter with a private session bus (GNOME's idle monitor), each for SECONDS (default 60).
#
#   bench/idle_cpu.sh ZANTO_IDLE [SECONDS]
#
# Printed per session: the watcher's user + system time over the run (from /proc), which should stay
# under 100 ms for 60 s. A session whose program is not installed is left out.
set -euo pipefail

idle=$(realpath "$1")
seconds=${2:-60}
work=$(mktemp -d "${TMPDIR:-/tmp}/zanto-idle-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ "${3:-}" = --inside ]; then
  mode=$4
  export XDG_RUNTIME_DIR=$work/run HOME=$work GSETTINGS_BACKEND=memory
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  if [ "$mode" = mutter ]; then
    mutter --headless --wayland --no-x11 --virtual-monitor 640x480 --wayland-display=wayland-bench \
      > "$work/compositor.log" 2>&1 &
    export WAYLAND_DISPLAY=wayland-bench
  else
    Xvfb -displayfd 5 -screen 0 640x480x24 -nolisten tcp 5> "$work/display" > "$work/compositor.log" 2>&1 &
  fi
  session=$!
  for _ in $(seq 500); do
    if [ "$mode" = mutter ]; then
      gdbus introspect --session --dest org.gnome.Mutter.IdleMonitor \
        --object-path /org/gnome/Mutter/IdleMonitor/Core > /dev/null 2>&1 && break
    else
      [ -s "$work/display" ] && export DISPLAY=:$(cat "$work/display") && break
    fi
    sleep 0.02
  done
  "$idle" --delay 3600 > "$work/idle.log" 2>&1 &
  watcher=$!
  sleep "$seconds"
  read -r -a stat < "/proc/$watcher/stat"
  printf '%-7s %s over %s s: %d ms processor time\n' "$mode" "$(grep -o 'watching.*' "$work/idle.log")" "$seconds" \
    $(( (stat[13] + stat[14]) * 1000 / $(getconf CLK_TCK) ))
  kill "$watcher" "$session"
  wait 2> /dev/null || true
  exit 0
fi

for mode in x11 mutter; do
  program=Xvfb
  [ "$mode" = mutter ] && program=mutter
  command -v "$program" > /dev/null || { echo "$mode: $program is not installed, left out"; continue; }
  env -i PATH="$PATH" LANG=C.UTF-8 dbus-run-session -- "$0" "$idle" "$seconds" --inside "$mode" 2> /dev/null
done
