#!/usr/bin/env bash
# Puts the ZANTO Wizard into your desktop's menu, for you alone (no root rights needed):
#   - the program folder goes to ${XDG_DATA_HOME:-~/.local/share}/zantowiz-program/
#     (the savers you make with the wizard are its subfolders);
#   - the menu entry to .../applications/zantowiz.desktop, the icon to .../icons/hicolor/.
# Installing again updates the program and keeps your savers.
#
# Usage: scripts/install-desktop.sh [--from <build folder>]     install or update
#        scripts/install-desktop.sh --uninstall                   take it out of the menu again
# The build folder holds the staged program folder ZANTOWiz/ and icons/ (default: build/release,
# which is built first when --from is not given).
#
# --uninstall removes the program's own files, the menu entry and the icon. Your savers stay: when
# the program folder still holds saver folders it is kept with them; installing again finds them.
# The savers installed into the system folder ($XDG_DATA_HOME/ZANTOWiz/) are never touched.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
program_files=(ZANTOWiz ZANTO.SCR ZANTOWiz.MSG ZANTOWiz.INI ZANTOWiz.BMP ZANTO.HLP)
executables=(ZANTOWiz ZANTO.SCR)

fail() {
  echo "install-desktop: $*" >&2
  exit 1
}

[ -n "${HOME:-}" ] || fail "HOME is not set."
# An XDG base folder counts only when it is an absolute path.
data_home=${XDG_DATA_HOME:-}
[[ "$data_home" == /* ]] || data_home=${HOME%/}/.local/share
data_home=${data_home%/}
program_dir=$data_home/zantowiz-program
entry_file=$data_home/applications/zantowiz.desktop
icon_theme=$data_home/icons/hicolor

mode=install
build_dir=
while [ $# -gt 0 ]; do
  case $1 in
    --uninstall) mode=uninstall ;;
    --from)
      [ $# -ge 2 ] || fail "--from needs a build folder."
      build_dir=$2
      shift
      ;;
    -h | --help)
      sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *) fail "unknown option '$1' (try --help)." ;;
  esac
  shift
done

# Copies a file into place through a new file beside the target, so a running program keeps its file.
put_file() {
  local source=$1 target=$2 file_mode=$3
  local fresh
  fresh=$(mktemp "$(dirname "$target")/.install-XXXXXX")
  if ! cp "$source" "$fresh" || ! chmod "$file_mode" "$fresh" || ! mv -f "$fresh" "$target"; then
    rm -f "$fresh"
    fail "cannot write $target"
  fi
}

# A path as one quoted argument of a menu entry's Exec line: \ " ` $ escaped inside double quotes,
# % doubled, then every backslash doubled again for the entry's string escapes.
exec_argument() {
  local text=$1
  text=${text//\\/\\\\}
  text=${text//\"/\\\"}
  text=${text//\`/\\\`}
  text=${text//\$/\\\$}
  text=${text//%/%%}
  text=${text//\\/\\\\}
  printf '"%s"' "$text"
}

refresh_menus() {
  if command -v update-desktop-database > /dev/null 2>&1; then
    update-desktop-database -q "$data_home/applications" 2> /dev/null || true
  fi
  if command -v gtk-update-icon-cache > /dev/null 2>&1 && [ -f "$icon_theme/index.theme" ]; then
    gtk-update-icon-cache -q -t "$icon_theme" 2> /dev/null || true
  fi
}

# The saver folders in the program folder: every subfolder.
saver_folders() {
  [ -d "$program_dir" ] || return 0
  find "$program_dir" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort
}

install_program() {
  if [ -z "$build_dir" ]; then
    build_dir=$repo/build/release
    echo "Building the release (cmake --preset release)..."
    (cd "$repo" && cmake --preset release > /dev/null && cmake --build --preset release > /dev/null) ||
      fail "the build failed; run 'cmake --preset release && cmake --build --preset release' to see why."
  fi
  local stage=$build_dir/ZANTOWiz icons=$build_dir/icons/hicolor
  local name
  for name in "${program_files[@]}"; do
    [ -f "$stage/$name" ] || fail "$stage/$name is missing: build the release first (cmake --build --preset release)."
  done
  [ -d "$icons" ] || fail "$icons is missing: build the release first (cmake --build --preset release)."
  case $program_dir in
    *[[:cntrl:]]*) fail "the folder $program_dir holds a control character and cannot be named in a menu entry." ;;
  esac

  mkdir -p "$program_dir" "$(dirname "$entry_file")" || fail "cannot make $program_dir"
  for name in "${program_files[@]}"; do
    local file_mode=644
    [[ " ${executables[*]} " == *" $name "* ]] && file_mode=755
    put_file "$stage/$name" "$program_dir/$name" "$file_mode"
  done

  local icon size_dir
  for icon in "$icons"/*/apps/zantowiz.png; do
    [ -f "$icon" ] || continue
    size_dir=$(basename "$(dirname "$(dirname "$icon")")")
    mkdir -p "$icon_theme/$size_dir/apps"
    put_file "$icon" "$icon_theme/$size_dir/apps/zantowiz.png" 644
  done

  local entry
  entry=$(mktemp "$(dirname "$entry_file")/.zantowiz-XXXXXX")
  cat > "$entry" << EOF
[Desktop Entry]
Type=Application
Name=ZANTO Wizard
Name[de]=ZANTO-Assistent
GenericName=Screen Saver Maker
GenericName[de]=Bildschirmschoner-Werkstatt
Comment=Make your own screen savers from your pictures
Comment[de]=Eigene Bildschirmschoner aus Ihren Bildern machen
Exec=$(exec_argument "$program_dir/ZANTOWiz")
Icon=zantowiz
Terminal=false
Categories=Graphics;
Keywords=screensaver;slideshow;pictures;
StartupWMClass=ZANTOWiz
EOF
  if ! chmod 644 "$entry" || ! mv -f "$entry" "$entry_file"; then
    rm -f "$entry"
    fail "cannot write $entry_file"
  fi
  refresh_menus

  echo "Installed the ZANTO Wizard into $program_dir"
  echo "Menu entry: $entry_file"
  local savers
  savers=$(saver_folders | paste -sd ' ' -)
  [ -z "$savers" ] || echo "Your savers there are kept: $savers"
}

uninstall_program() {
  local name removed=0
  for name in "${program_files[@]}"; do
    if [ -e "$program_dir/$name" ] || [ -L "$program_dir/$name" ]; then
      rm -f "$program_dir/$name"
      removed=1
    fi
  done
  [ -e "$entry_file" ] && rm -f "$entry_file" && removed=1
  local icon
  for icon in "$icon_theme"/*/apps/zantowiz.png; do
    [ -e "$icon" ] && rm -f "$icon" && removed=1
  done
  refresh_menus

  if [ -d "$program_dir" ]; then
    local savers
    savers=$(saver_folders | paste -sd ' ' -)
    if [ -n "$savers" ]; then
      echo "Kept $program_dir: it holds your savers: $savers"
    elif rmdir "$program_dir" 2> /dev/null; then
      echo "Removed $program_dir"
    else
      echo "Kept $program_dir: it holds files that are not the program's."
    fi
  fi
  if [ "$removed" = 1 ]; then
    echo "The ZANTO Wizard is no longer in the menu."
  else
    echo "The ZANTO Wizard was not installed for you: nothing to remove."
  fi
}

if [ "$mode" = install ]; then
  install_program
else
  uninstall_program
fi
