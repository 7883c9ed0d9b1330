#!/bin/sh
# Runs a command on a virtual X server of its own, like xvfb-run, for tests that run side by side:
# the server itself takes the first free display (its socket is bound or it tries the next one), so
# two runs started at the same moment never share a display or a key.
#
# Usage: xvfb-run.sh [-a] [-s "server arguments"] command [argument...]
#   -a is accepted for xvfb-run's sake: a free display is always chosen.
set -eu
server_args="-screen 0 1024x768x24"
while [ $# -gt 0 ]; do
  case "$1" in
    -a) shift ;;
    -s) server_args=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [-a] [-s \"server arguments\"] command [argument...]" >&2; exit 2; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/zanto-xvfb.XXXXXX")
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# One key for any display number: an entry of the wildcard family with an empty display number.
auth=$dir/Xauthority
{
  printf '\377\377\000\000\000\000\000\022MIT-MAGIC-COOKIE-1\000\020'
  head -c 16 /dev/urandom
} > "$auth"

# Starts the server; true once it has taken a display and still runs with its socket there. A server
# that loses its display to another one starting at the same moment ends: then another is started.
start_server() {
  rm -f "$dir/display"
  mkfifo "$dir/display"
  # shellcheck disable=SC2086 # the server arguments are words
  Xvfb -displayfd 3 -nolisten tcp -auth "$auth" $server_args 3> "$dir/display" 2> "$dir/server.log" &
  server=$!
  read -r number < "$dir/display" && [ -n "$number" ] && [ -S "/tmp/.X11-unix/X$number" ] &&
    kill -0 "$server" 2> /dev/null
}
tries=0
until start_server; do
  kill "$server" 2> /dev/null || true
  wait "$server" 2> /dev/null || true
  server=
  tries=$((tries + 1))
  if [ "$tries" -ge 3 ]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
done

status=0
DISPLAY=:$number XAUTHORITY=$auth "$@" || status=$?
exit "$status"
