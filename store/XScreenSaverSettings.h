#pragma once
// Registering the installed saver engine with the xscreensaver daemon through its per-user settings
// file (~/.xscreensaver): a "programs" entry that starts the engine with "--root", "selected" naming
// that entry and "mode" set to "one". Every other byte of the file is kept, and a file that cannot be
// read with certainty is left untouched.
//
// The file is a resource file: "name: value" lines and "#" and "!" comment lines; any line whose last
// character is a backslash, a comment too, goes on in the next one. The "programs" value holds one command
// per "\n"; an entry may start with "-" (disabled), a visual ("GL:") and a "quoted label"; empty entries do
// not count. The daemon counts "selected" from 0 over the entries of the list, disabled ones included, and
// runs the command through /bin/sh.
#include <QByteArray>
#include <QString>
#include <optional>

namespace zanto {

// The label the saver's entry carries in the daemon's list.
inline constexpr char DaemonEntryLabel[] = "ZANTO Wizard saver";

// The command of the saver's entry: the engine path, then "--root". A path of letters, digits and
// "/._-+,:@%" alone stands as it is, so the daemon's settings tool finds the program; any other path is
// quoted for /bin/sh (the daemon runs it, the settings tool lists it as not installed). Empty when the
// path holds a control character, which an entry cannot carry.
QByteArray DaemonCommandFor(const QString &enginePath);

// `settings` with `command` made the daemon's one saver: an entry added at the end of the programs list
// unless an entry runs that command already, "selected" set to the entry's position and "mode" to
// "one". nullopt when `settings` cannot be read with certainty as the daemon reads it, or when the
// result, read back so, would not run the command.
std::optional<QByteArray> WithSaverSelected(const QByteArray &settings, const QByteArray &command);

// A settings file for an account that has none, in the daemon's own format: the programs list of the
// daemon's defaults file (`defaults`, its app-defaults resources), so every saver the daemon lists by
// default stays listed. nullopt when the defaults hold no single programs list.
std::optional<QByteArray> FreshSettingsFrom(const QByteArray &defaults);

} // namespace zanto
