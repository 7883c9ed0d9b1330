#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running ZANTOWiz need, when missing.
# --program: only those that building and running the program folder need (scripts/install-desktop.sh).
set -euo pipefail
program_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-image-formats-plugins libheif-dev libjpeg-dev qt6-translations-l10n
  fonts-liberation fontconfig libfontconfig-dev
  libxcb1-dev libxcb-randr0-dev desktop-file-utils
  dpkg-dev qt6-qpa-plugins libheif1
  libwayland-dev wayland-protocols plasma-wayland-protocols libxcb-screensaver0-dev qt6-wayland
)
packages=(
  "${program_packages[@]}" clang-format
  libgtest-dev libgmock-dev libbenchmark-dev libxdamage-dev mold
  xvfb xauth xdotool x11-utils x11-xserver-utils
  xscreensaver mate-screensaver dbus-daemon
  lintian appstream
  mutter sway wtype grim libglib2.0-bin
)
[ "${1:-}" = --program ] && packages=("${program_packages[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
