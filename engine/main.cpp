// ZANTO.SCR: the saver engine. Shows the saver whose files lie beside this program file.
#include "EndSignals.h"
#include "EngineOptions.h"
#include "EngineRun.h"
#include "HostWindow.h"
#include "PictureBudget.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv) {
    // First of all: a daemon's signal ends the engine cleanly however early it comes.
    zanto::CatchEndSignals();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const zanto::EngineOptions options =
        zanto::ParseEngineOptions(arguments, qEnvironmentVariable(zanto::DaemonWindowVariable));
    zanto::HostWindow host;
    switch (options.mode) {
    case zanto::EngineOptions::Mode::Unknown:
        std::fprintf(stderr, "%s\n", qPrintable(options.message));
        return 0;
    case zanto::EngineOptions::Mode::BadValue:
        std::fprintf(stderr, "%s\n", qPrintable(options.message));
        return 2;
    case zanto::EngineOptions::Mode::Render:
        // Rendering to files needs no screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        break;
    case zanto::EngineOptions::Mode::Window: {
        // Another program's window is an X window: the engine draws into it through X only.
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (!platform.isEmpty() && !platform.startsWith("xcb")) {
            std::fprintf(stderr,
                         "ZANTO.SCR: drawing into a window needs an X display, not the \"%s\" platform\n",
                         platform.constData());
            return 3;
        }
        if (platform.isEmpty())
            qputenv("QT_QPA_PLATFORM", "xcb");
        host = zanto::FindHostWindow(options.window);
        if (!host.error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(host.error));
            return 3;
        }
        break;
    }
    case zanto::EngineOptions::Mode::Saver:
        break;
    }
    QApplication app(argc, argv);
    zanto::ApplyPictureBudget();
    const QString engineFolder = QCoreApplication::applicationDirPath();
    if (options.mode == zanto::EngineOptions::Mode::Render)
        return zanto::RenderShow(engineFolder, options.render, options.only);
    if (options.mode == zanto::EngineOptions::Mode::Window)
        return zanto::RunInWindow(engineFolder, host);
    return zanto::RunSaver(engineFolder, options.only);
}
