#include "WindowsActivation.h"

#include "Folders.h"
#include "ProfileFile.h"
#include "ReadOnlyFile.h"
#include "WizError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace zanto {

namespace {
const QString ScreenSaveActive = QStringLiteral("ScreenSaveActive");
}

// The name is appended as is, so `winDir` must end in a slash: "/w/" gives "/w/System.ini", "/w"
// would give "/wSystem.ini".
QString SystemIniFile(const QString &winDir) {
    return winDir + QStringLiteral("System.ini");
}

void ActivateSaverInWindows(const QString &winDir, const QString &registryFile) {
    {
        ProfileFile systemIni(SystemIniFile(winDir));
        systemIni.WriteString(QStringLiteral("boot"), QStringLiteral("SCRNSAVE.EXE"),
                              winDir + QStringLiteral("ZANTO.SCR"));
        systemIni.Flush();
    }

    const QString keyFolder = QFileInfo(registryFile).absolutePath();
    ForceDirectories(keyFolder);
    if (!QFileInfo(keyFolder).isDir())
        return; // the key cannot be opened
    try {
        ProfileFile registry(registryFile);
        registry.WriteString(QStringLiteral("Control Panel\\desktop"), ScreenSaveActive, QStringLiteral("1"));
        registry.Flush();
    } catch (const WizError &) {
        // Replaces the file's own error with one that names the setting.
        throw WizError(FillPlaceholders(QStringLiteral("Failed to set data for '%s'"), {ScreenSaveActive}));
    }
}

QString InstalledSaverEngine(const QString &winDir) {
    const QString named = ProfileFile(SystemIniFile(winDir))
                              .ReadString(QStringLiteral("boot"), QStringLiteral("SCRNSAVE.EXE"), {})
                              .trimmed();
    // A relative name would depend on the current folder, so it counts as none; access() tests
    // execute permission for the real user.
    if (named.isEmpty() || !QDir::isAbsolutePath(named) || !RegularFileExists(named) ||
        ::access(QFile::encodeName(named).constData(), X_OK) != 0)
        return {};
    return named;
}

} // namespace zanto
