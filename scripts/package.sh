#!/usr/bin/env bash
# Builds the Debian package build/package/package/zantowiz_<version>_<arch>.deb: the packages the
# build needs first (scripts/deps.sh --program), then the program alone, hardened (preset "package":
# no tests, no benchmarks), then cpack. Prints the package's path on its last line.
# Install it with: sudo apt install ./build/package/package/zantowiz_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${ZANTO_JOBS:-$(nproc)}
scripts/deps.sh --program >&2
cmake --preset package > /dev/null
cmake --build --preset package --parallel "$jobs" >&2
rm -f build/package/package/zantowiz_*.deb
cpack --preset package > /dev/null
ls build/package/package/zantowiz_*.deb
