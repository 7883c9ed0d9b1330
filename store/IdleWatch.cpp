/*
 * Runs a saver as a child process while the user is idle. The monitor's Idled signal leads to
 * OnIdled, which starts the process unless a condition forbids it; Resumed leads to EndShow, which
 * asks it to end. Whether a show runs is read from the process itself, so no separate flag has to
 * be kept in step.
 */
#include "IdleWatch.h"

#include "IdleMonitor.h"
#include "ProfileFile.h"
#include "ReadOnlyFile.h"

#include <QTimer>

namespace zanto {

using std::chrono::milliseconds;

// The folder must end with a separator, since the file name is appended to it as it stands.
ShowCommand InstalledSaverShow(const QString &windowsFolder, const QProcessEnvironment &session) {
    ShowCommand show;
    const QString engine = windowsFolder + QStringLiteral("ZANTO.SCR");
    if (!RegularFileExists(engine))
        return show;
    show.program = engine;
    show.arguments = {QStringLiteral("-s")};
    show.folder = windowsFolder;
    show.environment = session;
    // Replaces any platform the session had set. Qt tries the listed platforms in order, so
    // "wayland;xcb" falls back to X11; an unset and an empty WAYLAND_DISPLAY count alike.
    show.environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                            session.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
                                ? QStringLiteral("xcb")
                                : QStringLiteral("wayland;xcb"));
    return show;
}

milliseconds IdleDelay(const std::optional<std::chrono::seconds> &desktopDelay,
                       const QString &windowsFolder) {
    if (desktopDelay)
        return *desktopDelay;
    const int minutes = ProfileFile(windowsFolder + QStringLiteral("ZANTO.INI"))
                            .ReadInteger(QStringLiteral("INDEX"), QStringLiteral("IdleMinutes"), 5);
    // A setting of zero or less counts as missing: 0 or -3 gives 5 minutes, while 12 gives 12
    // minutes, returned as 720000 milliseconds.
    return std::chrono::minutes(minutes > 0 ? minutes : 5);
}

IdleWatch::IdleWatch(IdleMonitor &monitor, IdleConditions conditions, ShowCommand show, QObject *parent)
    : QObject(parent), monitor_(monitor), conditions_(std::move(conditions)), show_(std::move(show)) {
    process_.setProgram(show_.program);
    process_.setArguments(show_.arguments);
    process_.setWorkingDirectory(show_.folder);
    process_.setProcessEnvironment(show_.environment);
    // The show's output goes straight to this process's own output and error streams, so no pipe
    // has to be read.
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    connect(&monitor_, &IdleMonitor::Idled, this, &IdleWatch::OnIdled);
    connect(&monitor_, &IdleMonitor::Resumed, this, &IdleWatch::EndShow);
    connect(&process_, &QProcess::started, this,
            [this] { emit Note(QStringLiteral("show started, process %1").arg(process_.processId())); });
    connect(&process_, &QProcess::finished, this, [this] { emit Note(QStringLiteral("show ended")); });
    // A failed start is the one error noted here, as QProcess then emits no finished signal; a
    // crash does emit it and is noted as the show's end.
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            emit Note(QStringLiteral("cannot start %1: %2").arg(show_.program, process_.errorString()));
    });
}

IdleWatch::~IdleWatch() {
    // Nothing is told of the show's end once the watch goes.
    disconnect(&process_, nullptr, this, nullptr);
    EndShow();
    // The kill timer set by EndShow needs the event loop, which does not run during this wait. A
    // child still there after the second is killed by QProcess's destructor.
    process_.waitForFinished(1000);
}

bool IdleWatch::Showing() const {
    return process_.state() != QProcess::NotRunning;
}

void IdleWatch::OnIdled() {
    if (Showing())
        return;
    if (show_.program.isEmpty()) {
        emit Note(QStringLiteral("idle, but no saver is installed"));
        return;
    }
    // The conditions are asked afresh at each idle signal, and the first that holds gives the one
    // reason noted. All three functions must be set, since calling an empty std::function throws.
    if (const QString host = conditions_.saverHost(); !host.isEmpty()) {
        emit Note(QStringLiteral("idle, but the saver host %1 runs").arg(host));
        return;
    }
    if (conditions_.locked()) {
        emit Note(QStringLiteral("idle, but the session is locked"));
        return;
    }
    if (conditions_.inhibited()) {
        emit Note(QStringLiteral("idle, but idle is inhibited"));
        return;
    }
    emit Note(QStringLiteral("idle: showing the saver"));
    process_.start();
}

void IdleWatch::EndShow() {
    if (!Showing())
        return;
    // This only sends the request and returns, so Showing() stays true until the child has really
    // gone.
    process_.terminate();
    // The engine ends at SIGTERM at once; one that does not is killed.
    QTimer::singleShot(1000, &process_, [this] {
        if (Showing())
            process_.kill();
    });
}

} // namespace zanto
