#pragma once
// Where the Windows stand-ins live on this system. Every folder text ends with the separator.
#include <QString>

namespace zanto {

// $XDG_DATA_HOME/ZANTOWiz/ (default ~/.local/share/ZANTOWiz/).
QString UserDataFolder();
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

} // namespace zanto
