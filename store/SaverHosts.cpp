#include "SaverHosts.h"

#include "FileSystem.h"
#include "ReadOnlyFile.h"
#include "WizError.h"
#include "XScreenSaverSettings.h"

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <unistd.h>

namespace zanto {

namespace {

// A real settings or defaults file holds about 10 to 30 KB; far more is no such file.
constexpr qint64 SettingsFileLimit = qint64(1) << 20;

// `link` made a symbolic link to `target`: a new link beside it renamed over the name. Only an absent
// name or a link is replaced, never a file of the user's. Made past the file routines, so the fault
// seam does not see it.
bool PlaceLink(const QString &link, const QString &target) {
    const QFileInfo old(link);
    if (old.exists() && !old.isSymLink())
        return false;
    if (old.isSymLink() && old.symLinkTarget() == target)
        return true;
    const QString fresh = link + QStringLiteral(".new-") + QString::number(getpid());
    QFile::remove(fresh);
    if (!QFile::link(target, fresh))
        return false;
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(link).constData()) != 0) {
        QFile::remove(fresh);
        return false;
    }
    return true;
}

// The command of the saver's entry; a path that cannot stand as it is gets a link of a plain name in
// the user's command folder when there is one.
QByteArray SaverCommand(const SaverHostFiles &hosts, const QString &enginePath) {
    const QByteArray command = DaemonCommandFor(enginePath);
    if (command.isEmpty() || !command.startsWith('\'') || hosts.commandFolder.isEmpty())
        return command;
    if (!PlaceLink(hosts.commandFolder + QLatin1String(SaverLinkName), enginePath))
        return command;
    return QByteArray(SaverLinkName) + " --root";
}

// Registers the command in xscreensaver's file; false when the file cannot be read with certainty.
bool RegisterWithXScreenSaver(const SaverHostFiles &hosts, const QByteArray &command) {
    const QFileInfo info(hosts.settingsFile);
    // A link is followed, so a settings file kept elsewhere stays where it is.
    const QString file = info.isSymLink() ? info.canonicalFilePath() : hosts.settingsFile;
    std::optional<QByteArray> old;
    if (info.exists() || info.isSymLink()) {
        if (file.isEmpty())
            return false;
        old = ReadRegularFile(file, SettingsFileLimit);
    } else {
        const std::optional<QByteArray> defaults = ReadRegularFile(hosts.defaultsFile, SettingsFileLimit);
        if (defaults)
            old = FreshSettingsFrom(*defaults);
    }
    if (!old || command.isEmpty())
        return false;
    const std::optional<QByteArray> updated = WithSaverSelected(*old, command);
    if (!updated)
        return false;
    if ((*updated != *old || !info.exists()) && !WriteFileAtomically(file, *updated))
        throw WizError(UnableToWriteText(hosts.settingsFile));
    return true;
}

} // namespace

SaverHostRegistration RegisterWithSaverHosts(const SaverHostFiles &hosts, const QString &enginePath) {
    const QFileInfo settings(hosts.settingsFile);
    if (!settings.exists() && !settings.isSymLink() && hosts.defaultsFile.isEmpty())
        return SaverHostRegistration::NoHost;
    return RegisterWithXScreenSaver(hosts, SaverCommand(hosts, enginePath))
               ? SaverHostRegistration::Registered
               : SaverHostRegistration::NotRegistered;
}

} // namespace zanto
