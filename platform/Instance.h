#pragma once
// Single-instance support: a per-user local socket named after a window class stands in for the
// lookup of a top-level window by class. The running wizard listens under "TFormStarting"; a second
// start connects, asks it to come to the front and ends.
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

namespace zanto {

// The per-user socket name for a window class.
QString InstanceSocketName(const QString &windowClass);

// True when a listener for the window class answers.
bool InstanceListening(const QString &windowClass);

// Asks the listener of the window class to come to the front. True when it took the request.
bool SendActivate(const QString &windowClass);

// Listens under a window class name while it lives; emits activateRequested() when another start
// asks this one to come to the front.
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
    std::unique_ptr<QLocalServer> server_;
};

} // namespace zanto
