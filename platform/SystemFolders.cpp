/*
 * Builds the paths of the program's data, settings and temporary folders and finds the files of an
 * installed xscreensaver. The data and settings paths go through one helper that picks the XDG
 * base folder; the other functions append fixed names to its result, so each base must already end
 * with a separator. The folder functions touch no disk and create nothing: a returned path need
 * not exist. Only the host search looks at the file system, and no result is cached, so a changed
 * environment shows in the next call.
 */
#include "SystemFolders.h"

#include "FileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zanto {

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the home-relative default.
QString XdgFolder(const char *variable, const QString &homeRelativeDefault) {
    const QString value = qEnvironmentVariable(variable);
    // A relative value is passed over like an unset one. For example, "/data//x/" is cleaned to
    // "/data/x" and then gets its separator back.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return WithTrailingSeparator(QDir::cleanPath(value));
    // The default is appended as it stands, so it has to bring its own trailing slash.
    return WithTrailingSeparator(QDir::homePath()) + homeRelativeDefault;
}

} // namespace

QString UserDataFolder() {
    return XdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share/")) + QStringLiteral("ZANTOWiz/");
}

QString UserProgramFolder() {
    return XdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share/")) + QStringLiteral("zantowiz-program/");
}

QString UserConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config/")) + QStringLiteral("ZANTOWiz/");
}

QString WindowsFolder() {
    return UserDataFolder() + QStringLiteral("Windows/");
}

QString DebugWindowsFolder() {
    return UserDataFolder() + QStringLiteral("DEBUG/WINDOWS/");
}

QString TemporaryFolder() {
    return WithTrailingSeparator(QDir::tempPath());
}

QString XScreenSaverSettingsFile() {
    return WithTrailingSeparator(QDir::homePath()) + QStringLiteral(".xscreensaver");
}

SaverHostFiles FindSaverHosts() {
    SaverHostFiles hosts;
    hosts.settingsFile = XScreenSaverSettingsFile();
    if (!QStandardPaths::findExecutable(QStringLiteral("xscreensaver")).isEmpty()) {
        // The first folder that holds the file wins, so the copy under /etc goes before those
        // under /usr.
        for (const char *folder :
             {"/etc/X11/app-defaults/", "/usr/share/X11/app-defaults/", "/usr/lib/X11/app-defaults/"}) {
            const QString file = QString::fromLatin1(folder) + QStringLiteral("XScreenSaver");
            if (QFileInfo(file).isFile()) {
                hosts.defaultsFile = file;
                break;
            }
        }
    }
    // ~/.local/bin when the search path names it (a login shell adds it once it exists).
    const QString localBin = QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/bin"));
    const QStringList path = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &folder : path) {
        // Both sides are cleaned before they are compared, so an entry with a trailing slash
        // matches too.
        if (QDir::cleanPath(folder) == localBin && QFileInfo(localBin).isDir()) {
            hosts.commandFolder = WithTrailingSeparator(localBin);
            break;
        }
    }
    return hosts;
}

QString RegistryFile() {
    return UserConfigFolder() + QStringLiteral("registry.ini");
}

} // namespace zanto
