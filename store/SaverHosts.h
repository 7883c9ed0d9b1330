#pragma once
// Making the installed saver engine the saver of the desktop's screen saver host, xscreensaver: its
// per-user settings file, written from its defaults for an account that has none. (mate-screensaver
// lists per-user entries too, but runs only programs of its system folders.)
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

// Registers `enginePath` with the hosts in `hosts`. xscreensaver's settings file is written beside the
// old one and renamed over it (a link is followed to the file it names); without a file it is written
// from the daemon's defaults. Errors: "Unable to write to <file>" when a file cannot be saved.
SaverHostRegistration RegisterWithSaverHosts(const SaverHostFiles &hosts, const QString &enginePath);

} // namespace zanto
