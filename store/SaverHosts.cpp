#include "SaverHosts.h"

#include "FileSystem.h"
#include "ReadOnlyFile.h"
#include "WizError.h"
#include "XScreenSaverSettings.h"

#include "Folders.h"
#include "Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cctype>
#include <cstring>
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

bool XScreenSaverPresent(const SaverHostFiles &hosts) {
    const QFileInfo settings(hosts.settingsFile);
    return settings.exists() || settings.isSymLink() || !hosts.defaultsFile.isEmpty();
}

QString AutostartFolder() {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString base = !config.isEmpty() && QDir::isAbsolutePath(config)
                             ? QDir::cleanPath(config)
                             : QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart/");
}

// Whether a process of this user with the command name `name` (as the kernel shortens it to 15
// characters) runs.
bool ProgramOfUserRuns(const QString &name) {
    const QByteArray wanted = name.toLocal8Bit();
    const QString uid = QString::number(::getuid());
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.isEmpty() || !pid.front().isDigit())
            continue;
        const QFileInfo info(QStringLiteral("/proc/") + pid);
        if (QString::number(info.ownerId()) != uid)
            continue;
        const std::optional<QByteArray> comm = ReadRegularFile(QStringLiteral("/proc/%1/comm").arg(pid), 64);
        if (comm && comm->trimmed() == wanted)
            return true;
    }
    return false;
}

// Runs `program` with `arguments`, no shell, for at most a few seconds; its standard output, or
// nullopt when it could not run, did not end in time or failed.
std::optional<QByteArray> RunBriefly(const QString &program, const QStringList &arguments) {
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// An autostart entry of that name that the session starts (not one hidden by the user's own).
bool StartsWithSession(const SaverHostPrograms &programs, const QString &entryName) {
    for (const QString &folder : {programs.autostartFolder, programs.systemAutostartFolder}) {
        if (folder.isEmpty())
            continue;
        const std::optional<QByteArray> entry = ReadRegularFile(folder + entryName, SettingsFileLimit);
        if (!entry)
            continue;
        // The user's own entry decides, a hidden one too.
        return !entry->contains("\nHidden=true") && !entry->contains("X-GNOME-Autostart-enabled=false");
    }
    return false;
}

// xscreensaver started for this session and written into the user's autostart entries, when it
// neither runs nor starts with the session; false when nothing had to be done or it failed.
bool MakeDaemonRun(const SaverHostPrograms &programs) {
    if (programs.xscreensaver.isEmpty() || programs.autostartFolder.isEmpty())
        return false;
    const bool runs = RunBriefly(programs.daemonCommand, {QStringLiteral("-version")}).has_value();
    const QString entryName = QStringLiteral("xscreensaver.desktop");
    if (runs || StartsWithSession(programs, entryName))
        return false;
    const QByteArray entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=XScreenSaver\n"
        "Comment=The screen saver daemon, started at login to show the ZANTO Wizard saver\n"
        "Exec=xscreensaver --no-splash\n"
        "TryExec=xscreensaver\n"
        "NoDisplay=true\n";
    ForceDirectories(programs.autostartFolder);
    if (!WriteFileAtomically(programs.autostartFolder + entryName, entry))
        throw WizError(UnableToWriteText(programs.autostartFolder + entryName));
    return StartProgram(programs.xscreensaver, {QStringLiteral("--no-splash")}, QDir::homePath());
}

// `path` as one argument of an autostart entry's Exec line: as it is when it holds only plain
// characters, else in double quotes with the quoting rule's and the string type's escapes; "%" is
// doubled. Empty for a path with a control character, which no entry can name.
QByteArray ExecArgument(const QString &path) {
    const QByteArray bytes = path.toUtf8();
    bool plain = true;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return {};
        plain =
            plain && (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._+,:@-", c) != nullptr);
    }
    if (plain)
        return bytes;
    QByteArray quoted = "\"";
    for (const char c : bytes) {
        // The quoting rule's backslash, itself escaped as a string value's backslash is.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += "\\\\";
        quoted += c == '\\' ? QByteArray("\\\\") : c == '%' ? QByteArray("%%") : QByteArray(1, c);
    }
    return quoted + '"';
}

// The idle mode started for this session and written into the user's autostart entries; NotFound when
// it is not installed, cannot be named in an entry or cannot be started.
HostOutcome StartIdleMode(const SaverHostPrograms &programs) {
    const QByteArray exec = ExecArgument(programs.idleWatcher);
    if (programs.idleWatcher.isEmpty() || programs.autostartFolder.isEmpty() || exec.isEmpty())
        return HostOutcome::NotFound;
    const QByteArray entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=ZANTO Wizard saver\n"
        "Comment=Shows the ZANTO Wizard saver when you are idle\n"
        "Exec=" +
        exec + "\n" +
        // Once the program is gone (its package removed), the session skips the entry.
        (exec == programs.idleWatcher.toUtf8() ? "TryExec=" + exec + "\n" : QByteArray()) +
        "NoDisplay=true\n";
    ForceDirectories(programs.autostartFolder);
    const QString file = programs.autostartFolder + QLatin1String(IdleAutostartName);
    if (!WriteFileAtomically(file, entry))
        throw WizError(UnableToWriteText(file));
    // A watcher that runs already lets the new one end quietly.
    return StartProgram(programs.idleWatcher, {}, QDir::homePath()) ? HostOutcome::Started
                                                                    : HostOutcome::NotFound;
}

// The value of a mate-screensaver key as gsettings prints it; nullopt when it cannot be read.
std::optional<QByteArray> MateKey(const SaverHostPrograms &programs, const QString &key) {
    const std::optional<QByteArray> value =
        RunBriefly(programs.gsettings, {QStringLiteral("get"), QStringLiteral("org.mate.screensaver"), key});
    if (!value)
        return std::nullopt;
    return value->trimmed();
}

bool SetMateKey(const SaverHostPrograms &programs, const QString &key, const QByteArray &value) {
    return RunBriefly(programs.gsettings, {QStringLiteral("set"), QStringLiteral("org.mate.screensaver"), key,
                                           QString::fromUtf8(value)})
               .has_value() &&
           MateKey(programs, key) == value;
}

// mate-screensaver's keys set to show the packaged saver alone; false, with the keys as they were,
// when they cannot be read and written back with certainty.
bool SelectInMate(const SaverHostPrograms &programs) {
    const QString mode = QStringLiteral("mode"), themes = QStringLiteral("themes");
    const std::optional<QByteArray> oldMode = MateKey(programs, mode);
    const std::optional<QByteArray> oldThemes = MateKey(programs, themes);
    if (!oldMode || !oldThemes)
        return false;
    const QByteArray wantedThemes = "['screensavers-" + QByteArray(SystemSaverName) + "']";
    if (!SetMateKey(programs, themes, wantedThemes))
        return false;
    if (SetMateKey(programs, mode, "'single'"))
        return true;
    SetMateKey(programs, themes, *oldThemes);
    return false;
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
    if (!XScreenSaverPresent(hosts))
        return SaverHostRegistration::NoHost;
    return RegisterWithXScreenSaver(hosts, SaverCommand(hosts, enginePath))
               ? SaverHostRegistration::Registered
               : SaverHostRegistration::NotRegistered;
}

SaverHostPrograms FindSaverHostPrograms(const QString &programFolder) {
    SaverHostPrograms programs;
    const QString idle = WithTrailingSeparator(programFolder) + QStringLiteral("zanto-idle");
    if (::access(QFile::encodeName(idle).constData(), X_OK) == 0 && RegularFileExists(idle))
        programs.idleWatcher = idle;
    const QString systemSaver = QStringLiteral("/usr/libexec/xscreensaver/") + QLatin1String(SystemSaverName);
    if (::access(QFile::encodeName(systemSaver).constData(), X_OK) == 0 && RegularFileExists(systemSaver))
        programs.systemSaver = systemSaver;
    programs.xscreensaver = QStandardPaths::findExecutable(QStringLiteral("xscreensaver"));
    programs.daemonCommand = QStandardPaths::findExecutable(QStringLiteral("xscreensaver-command"));
    programs.gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    programs.mateInstalled = !QStandardPaths::findExecutable(QStringLiteral("mate-screensaver")).isEmpty();
    programs.autostartFolder = AutostartFolder();
    return programs;
}

SaverHostOutcomes ChooseSaverInHosts(const SaverHostFiles &hosts, const SaverHostPrograms &programs,
                                     const QString &enginePath) {
    SaverHostOutcomes outcomes;
    if (programs.mateInstalled)
        outcomes.mate = programs.systemSaver.isEmpty() ? HostOutcome::NeedsPackage
                        : SelectInMate(programs)       ? HostOutcome::Shows
                                                       : HostOutcome::LeftUntouched;
    if (!XScreenSaverPresent(hosts)) {
        if (outcomes.mate == HostOutcome::NotFound)
            outcomes.idle = StartIdleMode(programs);
        return outcomes;
    }
    const QByteArray command = programs.systemSaver.isEmpty() ? SaverCommand(hosts, enginePath)
                                                              : QByteArray(SystemSaverName) + " --root";
    if (!RegisterWithXScreenSaver(hosts, command)) {
        outcomes.xscreensaver = HostOutcome::LeftUntouched;
        return outcomes;
    }
    // Another host that runs shows the saver; two would fight over the screen.
    outcomes.xscreensaver = !ProgramOfUserRuns(QStringLiteral("mate-screensave")) && MakeDaemonRun(programs)
                                ? HostOutcome::Started
                                : HostOutcome::Shows;
    return outcomes;
}

} // namespace zanto
