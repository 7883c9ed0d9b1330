#include "SystemFolders.h"

#include <QDir>

namespace zanto {

namespace {

QString EndWithSeparator(QString folder) {
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// An XDG base folder: the variable when it holds an absolute path, else the home-relative default.
QString XdgFolder(const char *variable, const QString &homeRelativeDefault) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return EndWithSeparator(QDir::cleanPath(value));
    return EndWithSeparator(QDir::homePath()) + homeRelativeDefault;
}

} // namespace

QString UserDataFolder() {
    return XdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share/")) + QStringLiteral("ZANTOWiz/");
}

QString WindowsFolder() {
    return UserDataFolder() + QStringLiteral("Windows/");
}

QString DebugWindowsFolder() {
    return UserDataFolder() + QStringLiteral("DEBUG/WINDOWS/");
}

QString TemporaryFolder() {
    return EndWithSeparator(QDir::tempPath());
}

QString XScreenSaverSettingsFile() {
    return EndWithSeparator(QDir::homePath()) + QStringLiteral(".xscreensaver");
}

QString RegistryFile() {
    return XdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config/")) + QStringLiteral("ZANTOWiz/registry.ini");
}

} // namespace zanto
