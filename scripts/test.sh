#!/usr/bin/env bash
# Checks the format, builds everything (warnings as errors) and runs every test; then builds and runs
# the tests again under the address and undefined-behaviour sanitizers, which stop at the first report.
# Closes with the time each stage took.
#   ZANTO_TEST_ASAN=0   skips the sanitizer build (about half the time of a fresh run)
#   ZANTO_JOBS=N        parallel compile jobs (default: the number of processors); twice as many release
#                       tests run side by side, as many of them wait on a virtual screen or a child
#                       process; the sanitizer tests, each several times slower, run one per processor
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${ZANTO_JOBS:-$(nproc)}
test_jobs=$((jobs * 2))

stage_times=()
# Runs a stage (a name, then its command) and notes how long it took.
stage() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  stage_times+=("$(printf '%-16s %5d s' "$name" $((SECONDS - start)))")
}
print_stage_times() {
  echo "Time of each stage:"
  printf '  %s\n' "${stage_times[@]}"
  printf '  %-16s %5d s\n' total "$SECONDS"
}
trap print_stage_times EXIT

stage packages scripts/deps.sh
stage format scripts/format-check.sh
stage "configure ci" cmake --preset ci
stage "build ci" cmake --build --preset ci --parallel "$jobs"
stage "test ci" ctest --preset ci -j"$test_jobs"
if [ "${ZANTO_TEST_ASAN:-1}" != 0 ]; then
  stage "configure asan" cmake --preset asan
  stage "build asan" cmake --build --preset asan --parallel "$jobs"
  stage "test asan" ctest --preset asan -j"$jobs"
fi
# The Debian package, installed and run by the screen saver hosts (needs root; leaves the machine as
# it was). ZANTO_TEST_PACKAGE=0 leaves it out.
if [ "${ZANTO_TEST_PACKAGE:-1}" != 0 ] && [ "$(id -u)" = 0 ]; then
  scripts/package-test.sh
fi
