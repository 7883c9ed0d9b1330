#!/usr/bin/env bash
# Checks that every C++ source and header is in the project's format (.clang-format); changes nothing.
# Lists the files that differ and ends with code 1 when there are any. To fix them: clang-format -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is missing: run scripts/deps.sh" >&2; exit 2; }
# Tracked files and new ones not yet added; build folders are ignored through .gitignore.
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
failed=()
for f in "${files[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || failed+=("$f")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Not in the project's format (clang-format -i FILE, or see clang-format --dry-run FILE):" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "Format check: ${#files[@]} files in format."
