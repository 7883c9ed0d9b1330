#pragma once
// Single-instance support: a per-user local socket named after a window class stands in for the
// lookup of a top-level window by class. The running wizard listens under "TFormStarting"; a second
// start connects, asks it to come to the front and ends. Only the user's own processes are heard
// and answered: the socket can be reached by the user alone, and each side checks the other's user.
#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;

namespace zanto {

// The per-user socket name for a window class: in $XDG_RUNTIME_DIR when that is the user's alone,
// else in a folder of the user's own in the temporary folder ("ZANTOWiz-<uid>", mode 0700, made by
// the first listener). Empty when there is no such folder yet, or when it is not the user's alone
// (another user holds the name, or others may change it).
QString InstanceSocketName(const QString &windowClass);

// True when a listener for the window class answers.
bool InstanceListening(const QString &windowClass);

// Asks the listener of the window class to come to the front. True when it took the request.
bool SendActivate(const QString &windowClass);

// Listens under a window class name while it lives; emits activateRequested() when another start
// asks this one to come to the front. Its socket is served on the thread that makes it, without
// blocking.
class InstanceListener : public QObject {
    Q_OBJECT
public:
    explicit InstanceListener(const QString &windowClass, QObject *parent = nullptr);
    ~InstanceListener() override;
    bool IsListening() const;

signals:
    void activateRequested();

private:
    void AcceptConnections();
    int socket_ = -1;
    QString path_;
    QSocketNotifier *incoming_ = nullptr;
};

// What a start is to the others: the first (it holds the name and listens under it), a later one
// (another holds the name: hand over to it), or alone (no claim could be made; it is not found).
enum class InstanceRole { First, Later, Alone };

// The single-instance claim of a start: taking the name and listening under it are one step. A
// per-user lock file (held while the object lives, released by the system when the process ends,
// crashed or not) decides which of several starts is the first, whatever their timing; the first
// listens at once, so a later start always has someone to hand over to.
class InstanceClaim : public QObject {
    Q_OBJECT
public:
    explicit InstanceClaim(const QString &windowClass, QObject *parent = nullptr);
    ~InstanceClaim() override;
    InstanceRole Role() const;
    bool IsFirst() const; // Role() is First

    // The private folder that stood in the way, when the claim is alone because of it.
    QString RefusedFolder() const;
    // A later start: asks the first to come to the front, waiting a few seconds at most for it to
    // answer. True when the first took the request; false for a start that is no later one.
    bool HandOver() const;

signals:
    void activateRequested();

private:
    QString windowClass_;
    InstanceRole role_ = InstanceRole::Alone;
    QString refusedFolder_;
    int lock_ = -1;
    std::unique_ptr<InstanceListener> listener_;
};

} // namespace zanto
