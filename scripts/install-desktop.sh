#!/usr/bin/env bash
# Puts the ZANTO Wizard into your desktop's menu, for you alone (root rights only for missing packages):
#   - the program folder goes to ${XDG_DATA_HOME:-~/.local/share}/zantowiz-program/
#     (the savers you make with the wizard are its subfolders);
#   - the menu entry to .../applications/zantowiz.desktop, the icon to .../icons/hicolor/.
# Installing again updates the program and keeps your savers. Missing Debian packages are installed
# first (scripts/deps.sh --program, as root or through sudo), then only the program folder is built
# (preset "desktop": a release without tests and benchmarks, in build/desktop).
#
# Usage: scripts/install-desktop.sh [--from <build folder>]     install or update
#        scripts/install-desktop.sh --uninstall                   take it out of the menu again
# The build folder holds the staged program folder ZANTOWiz/ and icons/ (default: build/desktop,
# which is built first when --from is not given).
#
# Updating keeps a translation that you put in place of ZANTOWiz.MSG and ZANTO.HLP; the wizard takes
# the shipped translation of the desktop's language by itself.
#
# --uninstall removes the program's own files, the menu entry, the icon (and the icon folders it
# leaves empty), Qt's file dialog settings (~/.config/QtProject.conf, when they hold nothing else),
# and what installing a saver made that is the wizard's own: the registry stand-in, System.ini and the
# idle mode's autostart entry (the idle mode running from the program folder is ended).
# Your savers stay: when the program folder still holds saver folders it is kept with them;
# installing again finds them. The savers installed into $XDG_DATA_HOME/ZANTOWiz/Windows/, the screen saver daemon's settings and the
# link ~/.local/bin/zanto-wizard-saver that they may name are kept.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
program_files=(ZANTOWiz ZANTO.SCR zanto-idle ZANTOWiz.MSG ZANTOWiz.INI ZANTOWiz.BMP ZANTO.HLP ZANTOWiz.de.MSG ZANTO.de.HLP)
# The English catalogue and help, which a translation that the user put in their place replaces.
catalogue_files=(ZANTOWiz.MSG ZANTO.HLP)
executables=(ZANTOWiz ZANTO.SCR zanto-idle)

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
config_home=${XDG_CONFIG_HOME:-}
[[ "$config_home" == /* ]] || config_home=${HOME%/}/.config
config_home=${config_home%/}
# What installing a saver with activation on makes that is the wizard's own.
saver_made_files=(
  "$config_home/ZANTOWiz/registry.ini"
  "$data_home/ZANTOWiz/Windows/System.ini"
  "$data_home/ZANTOWiz/DEBUG/WINDOWS/System.ini"
  "$config_home/autostart/zanto-idle.desktop"
)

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
      sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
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

# Text as one quoted argument of a menu entry's Exec line: \ " ` $ escaped inside double quotes, then
# every backslash doubled again for the entry's string escapes. The text holds no "%".
exec_argument() {
  local text=$1
  text=${text//\\/\\\\}
  text=${text//\"/\\\"}
  text=${text//\`/\\\`}
  text=${text//\$/\\\$}
  text=${text//\\/\\\\}
  printf '"%s"' "$text"
}

# The Exec value that starts `program`. A "%" cannot stand in a quoted argument, and menus look for the
# program under its written name, so a path holding one is started through /bin/sh, which makes each
# "%" from printf's "\045".
exec_line() {
  local program=$1
  case $program in
    *%*) ;;
    *)
      exec_argument "$program"
      return
      ;;
  esac
  local format=${program//\\/\\\\}
  format=${format//%/\\045}
  format=${format//\\/\\\\}
  format=${format//\"/\\\"}
  format=${format//\`/\\\`}
  format=${format//\$/\\\$}
  printf '/bin/sh -c %s sh' "$(exec_argument "exec \"\$(printf \"$format\")\" \"\$@\"")"
}

refresh_menus() {
  if command -v update-desktop-database > /dev/null 2>&1; then
    update-desktop-database -q "$data_home/applications" 2> /dev/null || true
  fi
  if command -v gtk-update-icon-cache > /dev/null 2>&1 && [ -f "$icon_theme/index.theme" ]; then
    gtk-update-icon-cache -q -t "$icon_theme" 2> /dev/null || true
  fi
}

# Whether the catalogue is a translation put in place of the English one: it names a language other
# than "en" (the shipped English one names "en"; one without a language is an old English one).
user_translation() {
  local file=$1 language
  [ -f "$file" ] || return 1
  language=$(sed -n 's/^Language=\([A-Za-z_]*\).*/\1/p' "$file" | head -n1)
  [ -n "$language" ] && [ "$language" != en ]
}

# Qt's file dialog settings, when they are all that the file holds (the picture dialog writes them).
remove_qt_dialog_settings() {
  local file=$config_home/QtProject.conf
  [ -f "$file" ] || return 0
  if ! grep -v -E '^\[FileDialog\]|^[^[].*=|^[[:space:]]*$' "$file" | grep -q .; then
    rm -f "$file"
    echo "Removed $file"
  fi
}

# The saver folders in the program folder: every subfolder.
saver_folders() {
  [ -d "$program_dir" ] || return 0
  find "$program_dir" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort
}

# The packages the build needs, then the program folder alone, with the build's progress shown.
build_program() {
  echo "Checking the Debian packages the build needs (scripts/deps.sh --program)..."
  "$repo/scripts/deps.sh" --program ||
    fail "the missing packages could not be installed; run 'sudo $repo/scripts/deps.sh --program' to see why."
  build_dir=$repo/build/desktop
  echo "Building the program folder (cmake --preset desktop; no tests, no benchmarks)..."
  (cd "$repo" && cmake --preset desktop > /dev/null) ||
    fail "the build could not be set up; run 'cd $repo && cmake --preset desktop' to see why."
  (cd "$repo" && cmake --build --preset desktop) ||
    fail "the build failed; run 'cd $repo && cmake --build --preset desktop' to see why."
}

install_program() {
  [ -n "$build_dir" ] || build_program
  local stage=$build_dir/ZANTOWiz icons=$build_dir/icons/hicolor
  local name
  for name in "${program_files[@]}"; do
    [ -f "$stage/$name" ] || fail "$stage/$name is missing: build the program first (cmake --build --preset desktop)."
  done
  [ -d "$icons" ] || fail "$icons is missing: build the program first (cmake --build --preset desktop)."
  case $program_dir in
    *[[:cntrl:]]*) fail "the folder $program_dir holds a control character and cannot be named in a menu entry." ;;
  esac

  mkdir -p "$program_dir" "$(dirname "$entry_file")" || fail "cannot make $program_dir"
  local keep_catalogue=
  if user_translation "$program_dir/ZANTOWiz.MSG"; then
    keep_catalogue=1
    echo "Kept your translation: $program_dir/ZANTOWiz.MSG and ZANTO.HLP"
  fi
  for name in "${program_files[@]}"; do
    [ -n "$keep_catalogue" ] && [[ " ${catalogue_files[*]} " == *" $name "* ]] && continue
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
Exec=$(exec_line "$program_dir/ZANTOWiz")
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

# Ends the idle mode started from the program folder in your sessions.
stop_idle_mode() {
  local process
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/exe" 2> /dev/null)" = "$program_dir/zanto-idle" ] && kill "${process#/proc/}" 2> /dev/null
  done
  return 0
}

uninstall_program() {
  local name removed=0
  stop_idle_mode
  for name in "${program_files[@]}"; do
    if [ -e "$program_dir/$name" ] || [ -L "$program_dir/$name" ]; then
      rm -f "$program_dir/$name"
      removed=1
    fi
  done
  [ -e "$entry_file" ] && rm -f "$entry_file" && removed=1
  local made
  for made in "${saver_made_files[@]}"; do
    if [ -e "$made" ] || [ -L "$made" ]; then
      rm -f "$made"
      echo "Removed $made"
    fi
  done
  rmdir "$config_home/ZANTOWiz" 2> /dev/null || true
  local icon
  for icon in "$icon_theme"/*/apps/zantowiz.png; do
    if [ -e "$icon" ]; then
      rm -f "$icon"
      removed=1
      # The icon folders go too when nothing else is in them.
      rmdir "$(dirname "$icon")" "$(dirname "$(dirname "$icon")")" 2> /dev/null || true
    fi
  done
  rmdir "$icon_theme" "$(dirname "$icon_theme")" 2> /dev/null || true
  remove_qt_dialog_settings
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
