#!/usr/bin/env bash
# Builds the Debian package build/package/package/zantowiz_<version>_<arch>.deb: the packages the
# build needs first (scripts/deps.sh --program), then the program alone, hardened (preset "package":
# no tests, no benchmarks), then cpack. Prints the package's path on its last line.
#   --from BUILD   packages a build folder made from the same hardened flags instead (the CI preset's
#                  build/ci, which also holds the tests), so CI builds the program once
# Install it with: sudo apt install ./build/package/package/zantowiz_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${ZANTO_JOBS:-$(nproc)}
if [ "${1:-}" = --from ]; then
  build=${2:?--from needs a build folder}
  grep -q -- '-fstack-protector-strong' "$build/CMakeCache.txt" ||
    { echo "package: $build is not a hardened build" >&2; exit 1; }
else
  build=build/package
  scripts/deps.sh --program >&2
  cmake --preset package > /dev/null
fi
cmake --build "$build" --parallel "$jobs" >&2
rm -f "$build"/package/zantowiz_*.deb
(cd "$build" && cpack -G DEB > /dev/null)
ls "$build"/package/zantowiz_*.deb
