// zanto-saver: the command that the screen saver hosts (xscreensaver, mate-screensaver) run. It runs
// the saver engine that the user's system settings name, in its place and with the arguments and the
// window it was given. Without an installed saver, or with one that cannot run, it draws a black
// screen with one line that says how to make one. SIGTERM, SIGINT and SIGHUP end it at once.
#include "Catalogues.h"
#include "NoSaverWindow.h"
#include "ProfileFile.h"
#include "SaverTarget.h"
#include "SystemFolders.h"
#include "WindowsActivation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWindow>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

void EndAtOnce(int) {
    _exit(0);
}

// Replaces this process by the engine; returns only when it cannot be run.
void RunEngine(const QString &engine, int argc, char **argv) {
    const QByteArray path = QFile::encodeName(engine);
    const QByteArray folder = QFile::encodeName(QFileInfo(engine).absolutePath());
    if (::chdir(folder.constData()) != 0)
        return;
    std::vector<char *> arguments(argv, argv + argc);
    arguments[0] = const_cast<char *>(path.constData());
    arguments.push_back(nullptr);
    ::execv(path.constData(), arguments.data());
    std::fprintf(stderr, "zanto-saver: cannot run %s: %s\n", path.constData(), std::strerror(errno));
}

// The line to show, in the user's language: the catalogues lie in the program's private folder.
QString NoSaverLine() {
    const QString programFolder =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../../lib/zantowiz")) +
        QLatin1Char('/');
    const zanto::CatalogueChoice choice =
        zanto::ChooseCatalogue(programFolder, zanto::UserConfigFolder(), zanto::DesktopLanguages());
    return zanto::ProfileFile(choice.catalogue)
        .ReadString(QStringLiteral("COMMON"), QStringLiteral("NoSaverInstalled"),
                    QStringLiteral("No screen saver has been installed yet: make one with the ZANTO Wizard "
                                   "(zantowiz) and install it."));
}

} // namespace

int main(int argc, char **argv) {
    for (const int end : {SIGTERM, SIGINT, SIGHUP})
        std::signal(end, EndAtOnce);
    const QString engine = zanto::InstalledSaverEngine(zanto::WindowsFolder());
    if (!engine.isEmpty())
        RunEngine(engine, argc, argv);

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const zanto::SaverTarget target =
        zanto::SaverTargetOf(arguments, qEnvironmentVariable("XSCREENSAVER_WINDOW"));
    if (!target.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", target.error.toLocal8Bit().constData());
        return 2;
    }
    QString error;
    const QSize size = zanto::HostWindowSize(target, error);
    if (size.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 3;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    zanto::NoSaverWindow window(NoSaverLine(), target.ownWindow);
    if (target.ownWindow || target.root) {
        // Covers the screen also without a window manager, which full-screen windows wait for.
        window.setCursor(Qt::BlankCursor);
        window.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window.setGeometry(QRect(QPoint(0, 0), size));
        window.show();
    } else {
        QWindow *host = QWindow::fromWinId(target.window);
        window.setParent(host);
        window.setGeometry(QRect(QPoint(0, 0), size));
        window.show();
    }
    return app.exec();
}
