/*
 * Keeps one folder path under a fixed section and key of a settings file. The reader tests that
 * the folder still exists, because it can vanish between two runs.
 */
#include "LastPick.h"

#include "FileSystem.h"
#include "Folders.h"
#include "ProfileFile.h"
#include "WizError.h"

#include <QFileInfo>

namespace zanto {

namespace {
const QString Section = QStringLiteral("Software\\ZANTO\\Wizard");
const QString Key = QStringLiteral("LastPickFolder");
} // namespace

QString ReadLastPickFolder(const QString &settingsFile) {
    const QString folder = ProfileFile(settingsFile).ReadString(Section, Key, QString());
    return !folder.isEmpty() && DirectoryExists(folder) ? folder : QString();
}

void WriteLastPickFolder(const QString &settingsFile, const QString &folder) {
    try {
        // The settings file's own folder may not exist yet at the first pick.
        ForceDirectories(QFileInfo(settingsFile).absolutePath() + QLatin1Char('/'));
        ProfileFile file(settingsFile);
        // Picking from the same folder again leaves the file untouched.
        if (file.ReadString(Section, Key, QString()) == folder)
            return;
        file.WriteString(Section, Key, folder);
        file.Flush();
    } catch (const WizError &) {
        // not kept: the dialog opens in the pictures folder next time
    }
}

} // namespace zanto
