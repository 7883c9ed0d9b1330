#pragma once
// The engine's command line. No switch, "-s" or "/s" (any letter case) run the saver full screen;
// "--render DIR --frames N --size WxH --fps F --seed S" writes frames to files instead.
// "--root" / "-root" draw into the window that a screen saver daemon names in XSCREENSAVER_WINDOW,
// or else into the root window; "--window-id ID" / "-window-id ID" draw into the window ID, also
// beside "--root" in any order (the given window wins), and the X hosts' own "-fps", "-no-fps",
// "-install" and "-visual V" (one or two dashes) are taken and change nothing. The preview switch
// "/p ID" ("-p ID", any letter case) draws into the window ID. The wizard's preview of one sequence
// adds "--sequence NAME" and "--first N" after "-s" (or among the render options): only that
// sequence, from its picture N on. Anything else is an unknown switch: the engine
// says so on one line and ends with code 0, as a screen saver that Windows starts with a switch it
// does not offer ("/c") should.
#include <QSize>
#include <QString>
#include <QStringList>

namespace zanto {

struct RenderOptions {
    QString folder;
    int frames = 1;
    QSize size{1280, 720};
    double fps = 25.0;
    quint64 seed = 1;
};

// The X window named by `--root` and its kin.
struct WindowTarget {
    static constexpr quint32 RootWindow = 0;
    quint32 id = RootWindow; // RootWindow: the root window of the display's default screen
};

// The one sequence a preview shows, starting at its picture `first` (counted from 1); all when the
// name is empty.
struct SequenceChoice {
    QString name;
    int first = 1;
};

struct EngineOptions {
    enum class Mode { Saver, Render, Window, Unknown, BadValue };
    Mode mode = Mode::Saver;
    RenderOptions render;
    SequenceChoice only;
    WindowTarget window;
    QString message; // for Unknown and BadValue: the one line to print
};

// The variable in which a screen saver daemon names the window to draw in.
inline constexpr char DaemonWindowVariable[] = "XSCREENSAVER_WINDOW";

// `arguments` without the program name; `daemonWindow` is the value of XSCREENSAVER_WINDOW, empty
// when it is not set.
EngineOptions ParseEngineOptions(const QStringList &arguments, const QString &daemonWindow = {});

// An X window id written in decimal or as hexadecimal after "0x", leading zeros allowed: 1 to
// 0xFFFFFFFF.
bool ParseWindowId(const QString &text, quint32 &id);

} // namespace zanto
