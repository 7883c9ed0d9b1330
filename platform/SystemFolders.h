#pragma once
// Where the Windows stand-ins live on this system. Every folder text ends with the separator.
#include <QString>

namespace zanto {

// $XDG_DATA_HOME/ZANTOWiz/ (default ~/.local/share/ZANTOWiz/).
QString UserDataFolder();
// The program folder of the per-user install, and the saver root of an installed program whose own
// folder the user cannot write: $XDG_DATA_HOME/zantowiz-program/.
QString UserProgramFolder();
// The user's settings of the wizard: $XDG_CONFIG_HOME/ZANTOWiz/.
QString UserConfigFolder();
// The per-user Windows folder: UserDataFolder() + "Windows/".
QString WindowsFolder();
// The fixed folder that "DEBUG" selects: UserDataFolder() + "DEBUG/WINDOWS/".
QString DebugWindowsFolder();
// The temporary folder.
QString TemporaryFolder();
// The registry stand-in under HKEY_CURRENT_USER: $XDG_CONFIG_HOME/ZANTOWiz/registry.ini.
QString RegistryFile();
// The xscreensaver daemon's per-user settings file: $HOME/.xscreensaver.
QString XScreenSaverSettingsFile();

// Where the screen saver hosts of this system look for the user's saver.
struct SaverHostFiles {
    // xscreensaver's per-user settings file.
    QString settingsFile;
    // xscreensaver's system-wide defaults (its app-defaults file); empty when xscreensaver is not
    // installed.
    QString defaultsFile;
    // A folder of the user's own on the program search path, for a link to the engine under a plain
    // name; empty when there is none.
    QString commandFolder;
};
SaverHostFiles FindSaverHosts();

} // namespace zanto
