#pragma once
// The idle mode: shows the installed saver when the user has been idle for the delay and ends it at the
// first input. It starts nothing while another saver host runs, while the session is locked or while a
// program inhibits idle; when the desktop locks the screen during the show, the show ends. Runs on the
// thread that made it; the show is a child process, ended with SIGTERM (and killed when it stays).
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace zanto {

class IdleMonitor;

// What the watch asks the session before it shows the saver.
struct IdleConditions {
    std::function<bool()> inhibited;
    std::function<bool()> locked;
    std::function<QString()> saverHost; // the running host's name, empty when none runs
};

// The command that shows the saver full screen on every screen.
struct ShowCommand {
    QString program;
    QStringList arguments;
    QString folder;                  // working folder
    QProcessEnvironment environment; // the show's environment
};

// The engine of the installed saver, run with "-s" in its folder, as a native Wayland client where the
// session is Wayland (an X11 window through Xwayland when Qt's Wayland platform is missing) and an X11
// window otherwise. Empty program when no saver is installed.
ShowCommand InstalledSaverShow(const QString &windowsFolder, const QProcessEnvironment &session);

// The delay: the desktop's own where it has one, else the installed saver's setting (key "IdleMinutes"
// of its settings file's section "INDEX"), else five minutes.
std::chrono::milliseconds IdleDelay(const std::optional<std::chrono::seconds> &desktopDelay,
                                    const QString &windowsFolder);

class IdleWatch : public QObject {
    Q_OBJECT
public:
    IdleWatch(IdleMonitor &monitor, IdleConditions conditions, ShowCommand show, QObject *parent = nullptr);
    ~IdleWatch() override;

    bool Showing() const;
    // Ends the show at once (input, a lock); nothing when none runs.
    void EndShow();

signals:
    // A line for the log: what the watch did and why.
    void Note(const QString &line);

private:
    void OnIdled();

    IdleMonitor &monitor_;
    IdleConditions conditions_;
    ShowCommand show_;
    QProcess process_;
};

} // namespace zanto
