#pragma once
// Where zanto-saver draws when there is no saver to run: the window its host names, as the saver
// engine reads the same arguments ("--window-id ID", "-p ID", "--root" with XSCREENSAVER_WINDOW or
// the root window), else a full-screen window of its own. Other switches are passed over.
#include <QSize>
#include <QString>
#include <QStringList>

namespace zanto {

struct SaverTarget {
    bool ownWindow = true; // no window named: a full-screen window of our own
    bool root = false;     // the root window of the screen
    quint32 window = 0;    // the host's window
    QString error;         // a bad value: the one line that says which
};

// `arguments` without the program name; `xscreensaverWindow` the value of XSCREENSAVER_WINDOW.
SaverTarget SaverTargetOf(const QStringList &arguments, const QString &xscreensaverWindow);

// The size of the window, looked up on a connection of our own that stays open; empty when there is
// no display or no such window (the reason in `error`).
QSize HostWindowSize(const SaverTarget &target, QString &error);

} // namespace zanto
