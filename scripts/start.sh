#!/usr/bin/env bash
# Builds the release, stages the program folder build/release/ZANTOWiz/ and starts the wizard.
set -euo pipefail
cd "$(dirname "$0")/.."
stage=build/release/ZANTOWiz
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: ZANTOWiz is a desktop program and needs one." >&2
  echo "Run this from a desktop session, or on a virtual screen:" >&2
  echo "  xvfb-run -s '-screen 0 1280x1024x24' scripts/start.sh" >&2
  echo "To build and stage the program folder ($stage) only: cmake --preset release && cmake --build --preset release" >&2
  exit 1
fi
scripts/deps.sh
cmake --preset release
cmake --build --preset release
exec "$stage/ZANTOWiz" "$@"
