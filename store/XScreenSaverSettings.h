#pragma once
// Registering the installed saver engine with the xscreensaver daemon through its per-user settings
// file (~/.xscreensaver): a "programs" entry that starts the engine with "--root", "selected" naming
// that entry and "mode" set to "one". Every other byte of the file is kept, and a file that cannot be
// read with certainty is left untouched.
//
// The file is a resource file: "name: value" lines, "#" and "!" comment lines, a value continued over
// the next line by a final backslash. The "programs" value holds one command per "\n"; an entry may
// start with "-" (disabled), a visual ("GL:") and a "quoted label"; empty entries do not count. The
// daemon counts "selected" from 0 over the entries of the list, disabled ones included, and runs the
// command through /bin/sh.
#include <QByteArray>
#include <QString>
#include <optional>

namespace zanto {

// The label the saver's entry carries in the daemon's list.
inline constexpr char DaemonEntryLabel[] = "ZANTO Wizard saver";

// The command of the saver's entry: the engine path quoted for /bin/sh, then "--root". Empty when the
// path holds a control character, which an entry cannot carry.
QByteArray DaemonCommandFor(const QString &enginePath);

// `settings` with `command` made the daemon's one saver: an entry added at the end of the programs list
// unless an entry runs that command already, "selected" set to the entry's position and "mode" to
// "one". nullopt when `settings` cannot be read with certainty as a settings file.
std::optional<QByteArray> WithSaverSelected(const QByteArray &settings, const QByteArray &command);

enum class DaemonRegistration {
    NoSettingsFile, // the daemon's settings file is not there: nothing is written
    Registered,     // the engine is the daemon's saver (also when it was already)
    NotRegistered,  // the file cannot be read, or the engine path cannot be put into it: left untouched
};

// Makes `enginePath` the daemon's saver in `settingsFile` when that file exists. The new file is written
// beside the old one and renamed over it; a link is followed to the file it names.
// Error: "Unable to write to <settingsFile>" when the new file cannot be saved.
DaemonRegistration RegisterWithSaverDaemon(const QString &settingsFile, const QString &enginePath);

} // namespace zanto
