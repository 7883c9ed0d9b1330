#pragma once
// The folder of the user's last pick of pictures, kept in the user's settings file (the registry
// stand-in), so that the picture dialog opens there again, also after a restart.
#include <QString>

namespace zanto {

// Empty when none is kept or the one kept is no folder any more.
QString ReadLastPickFolder(const QString &settingsFile);
// Keeps the folder. Remembering it is a convenience: a settings file that cannot be written keeps
// what it held, and nothing is reported.
void WriteLastPickFolder(const QString &settingsFile, const QString &folder);

} // namespace zanto
