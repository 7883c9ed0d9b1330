#pragma once
// Registering the installed saver engine with the xscreensaver daemon through its per-user settings
// file (~/.xscreensaver): a "programs" entry that starts the engine with "--root", "selected" naming
// that entry and "mode" set to "one". Every other byte of the file is kept, and a file that cannot be
// read with certainty is left untouched.
//
// The file is read as the daemon (6.06) reads it. A line whose text ends with a backslash is joined to
// the next one, the backslash dropped; a joined text that still ends with one (a doubled backslash, or
// a blank line after one) is joined again, comments alike. A setting is "name: value" with the name
// directly before the colon: names compare without regard to letter case and the last of a name wins;
// "mode : one", "XScreenSaver.mode" and lines without a colon are passed over. A value reads "\n" as a
// line break, "\t" as a tab, "\r" as a carriage return and a backslash before any other character as
// that character (no octal escapes), and loses blanks and line breaks at both ends. The programs value
// holds one entry a line; a line of blanks is none, any other one (a lone carriage return too) counts.
// An entry may start with "-" (disabled), a visual (its first word up to a colon: "GL:") and a "quoted
// label"; the daemon runs the rest through /bin/sh, each run of blanks made one space up to the first
// quote. "selected" counts from 0
// over the entries, disabled ones included; a number outside the list picks a saver at random, and a
// file without a list takes the list of the daemon's defaults.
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

// What the daemon does when it blanks the screen, as it reads a settings file.
struct DaemonActivation {
    enum class Kind {
        Runs,   // the selected entry: `command` as the daemon starts it (and names it in its log)
        Blanks, // mode "blank" or "off": no saver
        Other,  // a saver at random, or one of the list of the daemon's defaults
    };
    Kind kind = Kind::Other;
    QByteArray command;
    bool operator==(const DaemonActivation &) const = default;
};

// nullopt when the file cannot be read with certainty as the daemon reads it, or when what it does
// with the file is not certain (a "selected" that is no plain number, an entry of control characters).
std::optional<DaemonActivation> DaemonActivationOf(const QByteArray &settings);

// `settings` with `command` made the daemon's one saver: an entry added at the end of the programs list
// unless an entry runs that command already, "selected" set to the entry's position and "mode" to
// "one"; unchanged when the daemon runs the command already. nullopt when `settings` cannot be read
// with certainty as the daemon reads it, or when the result, read back so, would not run the command
// or would read any other setting or entry differently.
std::optional<QByteArray> WithSaverSelected(const QByteArray &settings, const QByteArray &command);

// A settings file for an account that has none, in the daemon's own format: the programs list of the
// daemon's defaults file (`defaults`, its app-defaults resources), so every saver the daemon lists by
// default stays listed. nullopt when the defaults hold no single programs list.
std::optional<QByteArray> FreshSettingsFrom(const QByteArray &defaults);

} // namespace zanto
