#pragma once
// Making the installed saver engine the saver of the desktop's screen saver hosts: xscreensaver (its
// per-user settings file, written from its defaults for an account that has none) and mate-screensaver
// (a per-user desktop entry in its savers' folder).
#include "SystemFolders.h"

#include <QByteArray>
#include <QString>

namespace zanto {

// The plain name under which the engine is linked into the user's command folder when its path cannot
// stand in the daemon's list as it is.
inline constexpr char SaverLinkName[] = "zanto-wizard-saver";

// A path as one argument of a desktop entry's Exec value: quoted when it holds a reserved character,
// with the quoting and the string escapes of the desktop entry rules and "%" doubled.
QByteArray DesktopExecArgument(const QByteArray &path);

// The start of a desktop entry's Exec value that runs `program`: the quoted path, or for a path holding
// "%" a /bin/sh command that makes the path.
QByteArray DesktopExecCommand(const QByteArray &program);

// mate-screensaver's desktop entry for the engine at `enginePath`, started with "--root".
QByteArray MateSaverEntry(const QString &enginePath);

enum class SaverHostRegistration {
    NoHost,        // no screen saver host is installed: nothing is written
    Registered,    // the engine is the saver of every host found (also when it was already)
    NotRegistered, // xscreensaver's file cannot be read with certainty, or the path cannot be named in it
};

// Registers `enginePath` with the hosts in `hosts`. xscreensaver's settings file is written beside the
// old one and renamed over it (a link is followed to the file it names); without a file it is written
// from the daemon's defaults. Errors: "Unable to write to <file>" when a file cannot be saved.
SaverHostRegistration RegisterWithSaverHosts(const SaverHostFiles &hosts, const QString &enginePath);

} // namespace zanto
