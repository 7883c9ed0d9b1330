#!/usr/bin/env bash
# The package stage of CI: builds the Debian package, checks it (lintian: errors fail; appstreamcli;
# desktop-file-validate), installs it with apt-get and runs the package's end-to-end test on a
# virtual screen (a throwaway user makes a saver with /usr/bin/zantowiz and installs it;
# xscreensaver and mate-screensaver show it; the purge keeps it). Needs root and the ci build
# (build/ci, hardened as the package preset: the package is made from it, and it holds the test
# programs). The package is purged again however the stage ends, so the machine is as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" = 0 ] || { echo "package-test: run as root (it installs the package)" >&2; exit 1; }
started=$(date +%s)
deb=$(scripts/package.sh --from build/ci | tail -n1)
echo "Package: $deb ($(du -k "$deb" | cut -f1) KB)"

echo "--- lintian"
lintian --fail-on error "$deb" 2>&1 | sed '/running with root privileges/d'
contents=$(mktemp -d)
purge() {
  if dpkg-query -W -f='${Status}' zantowiz 2> /dev/null | grep -q installed; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq zantowiz > /dev/null || true
  fi
  rm -rf "$contents"
}
trap purge EXIT
dpkg-deb -x "$deb" "$contents"
echo "--- appstreamcli validate"
appstreamcli validate --no-net "$contents"/usr/share/metainfo/*.metainfo.xml
echo "--- desktop-file-validate"
desktop-file-validate "$contents"/usr/share/applications/*.desktop \
  "$contents"/usr/share/applications/screensavers/*.desktop

echo "--- apt-get install $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "./$deb" > /dev/null
ZANTO_E2E_PACKAGE=1 build/ci/tests/scripts/xscreensaver_process_tests --gtest_filter='PackageEndToEnd.*'
echo "The package stage took $(($(date +%s) - started)) s"
