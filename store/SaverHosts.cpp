#include "SaverHosts.h"

#include "FileSystem.h"
#include "Folders.h"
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
// name or a link is replaced, never a file of the user's.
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

QByteArray DesktopExecArgument(const QByteArray &path) {
    static const QByteArray reserved = " \t\n\"'\\><~|&;$*?#()`";
    const bool quote = std::any_of(path.begin(), path.end(), [](char c) { return reserved.contains(c); });
    QByteArray argument;
    for (const char c : path) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            argument += '\\';
        argument += c;
        if (c == '%')
            argument += '%';
    }
    if (quote)
        argument = '"' + argument + '"';
    // The value's own string escapes: a backslash is written twice.
    argument.replace("\\", "\\\\");
    return argument;
}

QByteArray DesktopExecCommand(const QByteArray &program) {
    if (!program.contains('%'))
        return DesktopExecArgument(program);
    // A "%" cannot stand in a quoted argument, and hosts look for the program under its written name:
    // /bin/sh starts it, with each "%" made by printf from "\045".
    QByteArray format = program;
    format.replace("\\", "\\\\");
    format.replace("%", "\\045");
    QByteArray quoted;
    for (const char c : format) {
        if (c == '\\' || c == '"' || c == '`' || c == '$')
            quoted += '\\';
        quoted += c;
    }
    return "/bin/sh -c " + DesktopExecArgument("exec \"$(printf \"" + quoted + "\")\" \"$@\"") + " sh";
}

QByteArray MateSaverEntry(const QString &enginePath) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=ZANTO Wizard saver\n"
           "Name[de]=ZANTO-Assistent-Schoner\n"
           "Comment=The screen saver installed last with the ZANTO Wizard\n"
           "Comment[de]=Der zuletzt mit dem ZANTO-Assistenten installierte Bildschirmschoner\n"
           "Exec=" +
           DesktopExecCommand(QFile::encodeName(enginePath)) +
           " --root\n"
           "StartupNotify=false\n"
           "Terminal=false\n"
           "Categories=Screensaver;\n"
           "OnlyShowIn=MATE;\n";
}

SaverHostRegistration RegisterWithSaverHosts(const SaverHostFiles &hosts, const QString &enginePath) {
    const QFileInfo settings(hosts.settingsFile);
    const bool xscreensaver = settings.exists() || settings.isSymLink() || !hosts.defaultsFile.isEmpty();
    if (!xscreensaver && hosts.mateEntryFile.isEmpty())
        return SaverHostRegistration::NoHost;
    if (!hosts.mateEntryFile.isEmpty()) {
        const QByteArray path = QFile::encodeName(enginePath);
        if (std::any_of(path.begin(), path.end(), [](char c) { return uchar(c) < 0x20 || c == 0x7F; }))
            return SaverHostRegistration::NotRegistered;
        ForceDirectories(QFileInfo(hosts.mateEntryFile).absolutePath());
        if (!WriteFileAtomically(hosts.mateEntryFile, MateSaverEntry(enginePath)))
            throw WizError(UnableToWriteText(hosts.mateEntryFile));
    }
    if (xscreensaver && !RegisterWithXScreenSaver(hosts, SaverCommand(hosts, enginePath)))
        return SaverHostRegistration::NotRegistered;
    return SaverHostRegistration::Registered;
}

} // namespace zanto
