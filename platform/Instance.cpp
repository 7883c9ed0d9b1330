#include "Instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <unistd.h>

namespace zanto {

namespace {

// The request a second start sends and the answer the running instance gives.
const QByteArray ActivateMessage = QByteArrayLiteral("activate\n");
const QByteArray AcknowledgeMessage = QByteArrayLiteral("ok\n");
constexpr int ConnectTimeoutMs = 1000;
constexpr int AnswerTimeoutMs = 3000;

// The per-user runtime folder ($XDG_RUNTIME_DIR, private to the user) when there is one.
QString RuntimeFolder() {
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return {};
    const QFileInfo info(folder);
    if (!info.isDir() || info.ownerId() != ::getuid())
        return {};
    return QDir::cleanPath(folder) + QLatin1Char('/');
}

// Waits on a connected socket for the acknowledgement, letting the event loop run so that a
// listener in this same thread can answer.
bool AwaitAcknowledgement(QLocalSocket &socket) {
    QByteArray received;
    auto acknowledged = [&] { return received.contains(AcknowledgeMessage); };
    if (QCoreApplication::instance() == nullptr) {
        while (!acknowledged() && socket.waitForReadyRead(AnswerTimeoutMs))
            received += socket.readAll();
        return acknowledged();
    }
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        received += socket.readAll();
        if (acknowledged())
            loop.quit();
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    timeout.start(AnswerTimeoutMs);
    received += socket.readAll();
    if (!acknowledged() && socket.state() == QLocalSocket::ConnectedState)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    received += socket.readAll();
    return acknowledged();
}

} // namespace

QString InstanceSocketName(const QString &windowClass) {
    const QString name = QStringLiteral("ZANTOWiz-%1-%2").arg(windowClass).arg(::getuid());
    const QString runtime = RuntimeFolder();
    return runtime.isEmpty() ? name : runtime + name;
}

bool InstanceListening(const QString &windowClass) {
    QLocalSocket socket;
    socket.connectToServer(InstanceSocketName(windowClass));
    const bool connected = socket.waitForConnected(ConnectTimeoutMs);
    socket.abort();
    return connected;
}

bool SendActivate(const QString &windowClass) {
    QLocalSocket socket;
    socket.connectToServer(InstanceSocketName(windowClass));
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return false;
    socket.write(ActivateMessage);
    if (!socket.waitForBytesWritten(ConnectTimeoutMs) && socket.bytesToWrite() > 0)
        return false;
    const bool acknowledged = AwaitAcknowledgement(socket);
    socket.abort();
    return acknowledged;
}

InstanceListener::InstanceListener(const QString &windowClass, QObject *parent)
    : QObject(parent), server_(std::make_unique<QLocalServer>()) {
    // A live listener keeps its socket; only one left behind by a crashed instance is removed.
    if (InstanceListening(windowClass))
        return;
    const QString name = InstanceSocketName(windowClass);
    QLocalServer::removeServer(name);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(name))
        connect(server_.get(), &QLocalServer::newConnection, this, &InstanceListener::AcceptConnections);
}

InstanceListener::~InstanceListener() = default;

bool InstanceListener::IsListening() const {
    return server_->isListening();
}

void InstanceListener::AcceptConnections() {
    while (QLocalSocket *client = server_->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        // A client that connects and says nothing (a lookup) is simply let go.
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            while (client->canReadLine()) {
                if (client->readLine() != ActivateMessage)
                    continue;
                client->write(AcknowledgeMessage);
                client->flush();
                emit activateRequested();
            }
        });
    }
}

} // namespace zanto
