#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over the project's sources, two files at a time, using the
# compile commands of a build folder (default build/debug, configured with the debug preset when it
# has none yet). Prints the findings, then a count per check; writes the full output to
# BUILD_DIR/clang-tidy.log. Ends with code 1 only when clang-tidy could not compile a file.
#   scripts/tidy.sh [BUILD_DIR] [FILE_REGEX]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build/debug}
filter=${2:-}
command -v clang-tidy >/dev/null || { echo "clang-tidy is missing: apt-get install clang-tidy" >&2; exit 2; }
if [ ! -f "$build/compile_commands.json" ]; then
  [ "$build" = build/debug ] || { echo "$build/compile_commands.json is missing: configure $build first" >&2; exit 2; }
  cmake --preset debug >/dev/null
fi
log=$build/clang-tidy.log
# Our sources only: the generated moc files and anything under build/ are left out.
files="^$root/(app|bench|data|engine|pages|platform|store|tests)/.*\.cpp$"
[ -n "$filter" ] && files="^$root/.*$filter"
if command -v run-clang-tidy >/dev/null; then
  # -Wno-error: the compiler's own warnings stay warnings here, whatever the build folder says.
  run-clang-tidy -quiet -j 2 -p "$build" -extra-arg=-Wno-error -extra-arg=-Wno-unknown-warning-option \
    "$files" >"$log" 2>&1 || true
else
  python3 -c 'import json,sys; [print(e["file"]) for e in json.load(open(sys.argv[1]))]' \
    "$build/compile_commands.json" | grep -E "$files" |
    xargs -r -P 2 -n 1 clang-tidy --quiet -p "$build" --extra-arg=-Wno-error >"$log" 2>&1 || true
fi
# run-clang-tidy always asks for colour: keep the log plain.
sed -i 's/\x1b\[[0-9;]*m//g' "$log"
# Findings, each once (a header's finding repeats for every source that includes it).
grep -E '^/.*: (warning|error): ' "$log" | sed "s|^$root/||" | sort -u | tee "$build/clang-tidy-findings.txt" || true
echo
echo "Findings per check:"
grep -oE '\[[a-z][a-zA-Z0-9.,-]+\]$' "$build/clang-tidy-findings.txt" | sort | uniq -c | sort -rn || true
echo "Full output: $log"
if grep -qE '^/.*: error: ' "$log"; then
  echo "clang-tidy could not compile some files (see the errors above)." >&2
  exit 1
fi
exit 0
