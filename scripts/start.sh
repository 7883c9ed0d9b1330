#!/usr/bin/env bash
# Builds the program folder alone (preset "desktop": a release without tests and benchmarks), stages
# it as build/desktop/ZANTOWiz/ and starts the wizard from it.
set -euo pipefail
cd "$(dirname "$0")/.."
stage=build/desktop/ZANTOWiz
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: ZANTOWiz is a desktop program and needs one." >&2
  echo "Run this from a desktop session, or on a virtual screen:" >&2
  echo "  xvfb-run -s '-screen 0 1280x1024x24' scripts/start.sh" >&2
  echo "To build and stage the program folder ($stage) only: cmake --preset desktop && cmake --build --preset desktop" >&2
  exit 1
fi
scripts/deps.sh --program
cmake --preset desktop > /dev/null
cmake --build --preset desktop
exec "$stage/ZANTOWiz" "$@"
