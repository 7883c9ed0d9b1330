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

mkfifo "$dir/display"
# shellcheck disable=SC2086 # the server arguments are words
Xvfb -displayfd 3 -nolisten tcp -auth "$auth" $server_args 3> "$dir/display" 2> "$dir/server.log" &
server=$!
if ! read -r number < "$dir/display" || [ -z "$number" ]; then
  echo "Xvfb did not start:" >&2
  cat "$dir/server.log" >&2
  exit 1
fi

status=0
DISPLAY=:$number XAUTHORITY=$auth "$@" || status=$?
exit "$status"
