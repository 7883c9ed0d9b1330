#!/usr/bin/env bash
# Checks the format, builds everything (warnings as errors) and runs every test; then builds and runs
# the tests again under the address and undefined-behaviour sanitizers, which stop at the first report;
# as root, then builds, checks, installs and runs the Debian package. Closes with the time each stage
# took.
#   ZANTO_TEST_ASAN=0     skips the sanitizer build (about half the time of a fresh run)
#   ZANTO_TEST_PACKAGE=0  skips the package stage
#   ZANTO_JOBS=N          parallel compile jobs (default: the number of processors); twice as many
#                         release tests run side by side, as many of them wait on a virtual screen or a
#                         child process (more would starve them, with the sanitizer build beside them);
#                         of the sanitizer tests, each several times slower, one per processor and one
#                         more
# The release tests and the package stage mostly wait on virtual screens and child processes, so the
# sanitizer build runs meanwhile, at the lowest priority, and takes only the processor time they leave.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${ZANTO_JOBS:-$(nproc)}
test_jobs=$((jobs * 2))
asan_test_jobs=$((jobs + 1))
asan=${ZANTO_TEST_ASAN:-1}
package=${ZANTO_TEST_PACKAGE:-1}
[ "$(id -u)" = 0 ] || package=0

stage_times=()
note_time() { stage_times+=("$(printf '%-16s %5d s' "$1" "$2")"); }
# Runs a stage (a name, then its command) and notes how long it took.
stage() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  note_time "$name" $((SECONDS - start))
}
asan_build=""
asan_log=build/asan-build.log
print_stage_times() {
  [ -z "$asan_build" ] || kill -- -"$asan_build" 2> /dev/null || true
  echo "Time of each stage:"
  printf '  %s\n' "${stage_times[@]}"
  printf '  %-16s %5d s\n' total "$SECONDS"
}
trap print_stage_times EXIT

# The sanitizer build, begun in the background; waits for it and shows its output.
start_asan_build() {
  asan_started=$SECONDS
  mkdir -p build
  setsid nice -n 19 cmake --build --preset asan --parallel "$jobs" > "$asan_log" 2>&1 &
  asan_build=$!
}
finish_asan_build() {
  local status=0
  wait "$asan_build" || status=$?
  asan_build=""
  cat "$asan_log"
  note_time "build asan" $((SECONDS - asan_started))
  return $status
}

stage packages scripts/deps.sh
stage format scripts/format-check.sh
stage "configure ci" cmake --preset ci
stage "build ci" cmake --build --preset ci --parallel "$jobs"
if [ "$asan" != 0 ]; then
  stage "configure asan" cmake --preset asan
  start_asan_build
fi
stage "test ci" ctest --preset ci -j"$test_jobs"
# The Debian package, made from the ci build, installed and run by the screen saver hosts (needs
# root; leaves the machine as it was).
if [ "$package" != 0 ]; then
  stage package scripts/package-test.sh
fi
if [ "$asan" != 0 ]; then
  finish_asan_build
  stage "test asan" ctest --preset asan -j"$asan_test_jobs"
fi
