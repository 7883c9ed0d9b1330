#pragma once
// The engine's command line. No switch, "-s" or "/s" (any letter case) run the saver full screen;
// "--render DIR --frames N --size WxH --fps F --seed S" writes frames to files instead. Anything
// else is an unknown switch: the engine says so on one line and ends with code 0, as a screen
// saver that Windows starts with a switch it does not offer ("/c", "/p <window>") should.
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

struct EngineOptions {
    enum class Mode { Saver, Render, Unknown, BadValue };
    Mode mode = Mode::Saver;
    RenderOptions render;
    QString message; // for Unknown and BadValue: the one line to print
};

// `arguments` without the program name.
EngineOptions ParseEngineOptions(const QStringList &arguments);

} // namespace zanto
