#!/usr/bin/env bash
# Builds the release, stages the program folder build/release/ZANTOWiz/ and starts the wizard.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release
cmake --build --preset release
stage=build/release/ZANTOWiz
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: ZANTOWiz is a desktop program and needs one."
  echo "The program folder is staged in $stage; start $stage/ZANTOWiz from a desktop session,"
  echo "or try it on a virtual screen: xvfb-run -s '-screen 0 1280x1024x24' $stage/ZANTOWiz"
  exit 1
fi
exec "$stage/ZANTOWiz" "$@"
