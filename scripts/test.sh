#!/usr/bin/env bash
# Checks the format, builds everything (warnings as errors) and runs every test; then builds and runs
# the tests again under the address and undefined-behaviour sanitizers, which stop at the first report.
#   ZANTO_TEST_ASAN=0   skips the sanitizer build (about half the time of a fresh run)
#   ZANTO_JOBS=N        parallel compile and test jobs (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${ZANTO_JOBS:-$(nproc)}
scripts/deps.sh
scripts/format-check.sh
cmake --preset ci
cmake --build --preset ci --parallel "$jobs"
ctest --preset ci -j"$jobs"
if [ "${ZANTO_TEST_ASAN:-1}" != 0 ]; then
  cmake --preset asan
  cmake --build --preset asan --parallel "$jobs"
  ctest --preset asan -j"$jobs"
fi
# The Debian package, installed and run by the screen saver hosts (needs root; leaves the machine as
# it was). ZANTO_TEST_PACKAGE=0 leaves it out.
if [ "${ZANTO_TEST_PACKAGE:-1}" != 0 ] && [ "$(id -u)" = 0 ]; then
  scripts/package-test.sh
fi
