#pragma once
// Making the installed saver the one that the desktop's screen saver hosts show: xscreensaver through
// its per-user settings file (written from its defaults for an account that has none), started when
// nothing starts it; mate-screensaver through its GSettings keys. mate-screensaver runs only programs
// of its system folders, so it can show the saver only through the packaged "zanto-saver" command.
#include "SystemFolders.h"

#include <QByteArray>
#include <QString>

namespace zanto {

// The plain name under which the engine is linked into the user's command folder when its path cannot
// stand in the daemon's list as it is.
inline constexpr char SaverLinkName[] = "zanto-wizard-saver";

enum class SaverHostRegistration {
    NoHost,        // no screen saver host is installed: nothing is written
    Registered,    // the engine is the host's saver (also when it was already)
    NotRegistered, // xscreensaver's file cannot be read with certainty, or the path cannot be named in it
};

// The packaged saver command: it shows the saver that the system settings name.
inline constexpr char SystemSaverName[] = "zanto-saver";

// The programs through which the hosts are reached; an empty one is not installed.
struct SaverHostPrograms {
    QString systemSaver;   // zanto-saver in xscreensaver's saver folder: the package is installed
    QString xscreensaver;  // the daemon, started when it neither runs nor starts with the session
    QString daemonCommand; // xscreensaver-command, which tells whether the daemon runs
    QString gsettings;     // mate-screensaver's settings are written with it
    bool mateInstalled = false;
    QString autostartFolder; // the user's autostart entries ($XDG_CONFIG_HOME/autostart/)
    // zanto-idle beside the wizard: the idle mode that shows the saver where no host does.
    QString idleWatcher;
    QString systemAutostartFolder = QStringLiteral("/etc/xdg/autostart/");
};
// `programFolder`: the wizard's own folder, where the idle mode lies beside it.
SaverHostPrograms FindSaverHostPrograms(const QString &programFolder);

// What installing did with each host.
enum class HostOutcome {
    NotFound,      // not installed
    Shows,         // it shows the saver now
    Started,       // it shows the saver, was started for this session and now starts with later ones
    LeftUntouched, // its settings cannot be written with certainty and were left as they were
    NeedsPackage,  // it can run only the packaged saver command, which is not installed
};
struct SaverHostOutcomes {
    HostOutcome xscreensaver = HostOutcome::NotFound;
    HostOutcome mate = HostOutcome::NotFound;
    HostOutcome idle = HostOutcome::NotFound; // the idle mode: Started, or NotFound when not needed or there
};

// The idle mode's autostart entry in the user's autostart folder.
inline constexpr char IdleAutostartName[] = "zanto-idle.desktop";

// Makes the installed engine `enginePath` the saver of every host present: xscreensaver runs
// "zanto-saver --root" when the package is installed, else the engine itself; mate-screensaver only
// the packaged command. When no other host runs and xscreensaver neither runs nor starts with the
// session, it is started and its autostart entry is written. Where neither host is installed, the idle
// mode is started for this session and its autostart entry is written. Errors: "Unable to write to
// <file>".
SaverHostOutcomes ChooseSaverInHosts(const SaverHostFiles &hosts, const SaverHostPrograms &programs,
                                     const QString &enginePath);

// Registers `enginePath` with the hosts in `hosts`. xscreensaver's settings file is written beside the
// old one and renamed over it (a link is followed to the file it names); without a file it is written
// from the daemon's defaults. Errors: "Unable to write to <file>" when a file cannot be saved.
SaverHostRegistration RegisterWithSaverHosts(const SaverHostFiles &hosts, const QString &enginePath);

} // namespace zanto
