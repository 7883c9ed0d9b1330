// ZANTO.SCR: the saver engine. Shows the saver whose files lie beside this program file.
#include "EngineOptions.h"
#include "EngineRun.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const zanto::EngineOptions options = zanto::ParseEngineOptions(arguments);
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
    case zanto::EngineOptions::Mode::Saver:
        break;
    }
    QApplication app(argc, argv);
    const QString engineFolder = QCoreApplication::applicationDirPath();
    if (options.mode == zanto::EngineOptions::Mode::Render)
        return zanto::RenderShow(engineFolder, options.render);
    return zanto::RunSaver(engineFolder);
}
