// zanto-idle: the idle mode of the saver. Runs in the user's session, learns the user's idle time from
// whichever source the session offers, shows the installed saver full screen after the idle delay and
// ends it at the first input. One per session: a second start ends quietly.
//   zanto-idle [--delay SECONDS]
#include "DesktopSession.h"
#include "IdleSources.h"
#include "IdleWatch.h"
#include "Instance.h"
#include "SystemFolders.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Read end first, write end second. At file scope because a signal handler gets only the signal
// number and has no other way to reach the pipe.
int endPipe[2] = {-1, -1};

// Does nothing but write(), which is async-signal-safe; Qt calls or stdio here could deadlock. On
// a full pipe the non-blocking write fails at once, and the bytes already waiting still wake the
// loop.
void OnEndSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(endPipe[1], &byte, 1);
}

void Log(const QString &line) {
    std::fprintf(stderr, "zanto-idle: %s\n", qPrintable(line));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    std::optional<std::chrono::seconds> delayOption;
    // toUInt refuses signs, fractions and trailing text: "-5", "1.5" and "10s" all end with exit
    // code 2, as does 0.
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--delay")) {
        bool number = false;
        const uint seconds = arguments[1].toUInt(&number);
        if (!number || seconds == 0) {
            Log(QStringLiteral("the delay must be a whole number of seconds above 0, not \"%1\"")
                    .arg(arguments[1]));
            return 2;
        }
        delayOption = std::chrono::seconds(seconds);
    } else if (!arguments.isEmpty()) {
        Log(QStringLiteral("usage: zanto-idle [--delay SECONDS]"));
        return 2;
    }

    // Held until main returns, so the claim covers the whole watch.
    zanto::InstanceClaim claim(QStringLiteral("ZantoIdleWatch"));
    if (claim.Role() == zanto::InstanceRole::Later) {
        Log(QStringLiteral("an idle watcher runs already"));
        return 0;
    }

    // SIGTERM and SIGINT end the watcher through its event loop, so the show ends with it.
    if (::pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return 1;
    // Installed after the pipe exists, since the handler writes to it.
    for (const int end : {SIGTERM, SIGINT, SIGHUP})
        std::signal(end, OnEndSignal);
    // The byte is never read. A signal that comes before exec() waits in the pipe and quits the
    // loop once it runs.
    QSocketNotifier ending(endPipe[0], QSocketNotifier::Read);
    QObject::connect(&ending, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    std::unique_ptr<zanto::IdleMonitor> monitor = zanto::OpenIdleMonitor();
    if (!monitor) {
        Log(QStringLiteral("this session offers no idle time (no GNOME idle monitor, Wayland idle protocol "
                           "or X server)"));
        return 1;
    }
    const QString windows = zanto::WindowsFolder();
    // The desktop is asked only when no option was given, so the command line wins.
    const std::optional<std::chrono::seconds> desktopDelay =
        delayOption ? delayOption : zanto::DesktopIdleDelay();
    // Only the desktop can bring a 0 here, as the option refuses it. An empty value goes on to
    // IdleDelay.
    if (desktopDelay && desktopDelay->count() == 0) {
        Log(QStringLiteral("the desktop's idle delay is 0 (never): nothing is shown"));
        return 0;
    }
    const std::chrono::milliseconds delay = zanto::IdleDelay(desktopDelay, windows);

    // Declared before the watch, whose conditions hold it by reference: locals go in reverse
    // order, so the session outlives them.
    zanto::DesktopSession session;
    zanto::IdleConditions conditions{[&session] { return session.IdleInhibited(); },
                                     [&session] { return session.Locked(); },
                                     [&session] { return session.RunningSaverHost(); }};
    zanto::IdleWatch watch(*monitor, std::move(conditions),
                           zanto::InstalledSaverShow(windows, QProcessEnvironment::systemEnvironment()));
    QObject::connect(&watch, &zanto::IdleWatch::Note, &app, Log);
    QObject::connect(&session, &zanto::DesktopSession::LockStarted, &watch, &zanto::IdleWatch::EndShow);
    QObject::connect(monitor.get(), &zanto::IdleMonitor::Lost, &app, [] {
        Log(QStringLiteral("the idle source went away"));
        QCoreApplication::exit(1);
    });
    // Started after the connections, so no early signal is missed.
    if (!monitor->Watch(delay)) {
        Log(QStringLiteral("%1 refused the watch").arg(monitor->Name()));
        return 1;
    }
    // Whole seconds: 1500 ms is logged as 1.
    Log(QStringLiteral("watching %1, delay %2 s").arg(monitor->Name()).arg(delay.count() / 1000));
    return app.exec();
}
