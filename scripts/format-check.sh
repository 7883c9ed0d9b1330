#!/usr/bin/env bash
# Checks that every C++ source and header is in the project's format (.clang-format); changes nothing.
# Lists the files that differ and ends with code 1 when there are any. To fix them: clang-format -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is missing: run scripts/deps.sh" >&2; exit 2; }
# Tracked files and new ones not yet added; build folders are ignored through .gitignore.
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
# One run over all files; it names each place a file differs from the format.
status=0
report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1) || status=$?
mapfile -t failed < <(sed -nE 's/^(.+):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' <<< "$report" |
  sort -u)
if [ "$status" -ne 0 ] && [ ${#failed[@]} -eq 0 ]; then
  echo "clang-format failed:" >&2
  echo "$report" >&2
  exit 2
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "Not in the project's format (clang-format -i FILE, or see clang-format --dry-run FILE):" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "Format check: ${#files[@]} files in format."
