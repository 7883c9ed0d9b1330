#include "Instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

constexpr int HandOverMs = 5000;

// A lock file of this user only: made without following a link, and checked to be a plain file
// that the user owns (in a shared temporary folder someone else could have put one there).
int OpenLockFile(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

QString InstanceSocketName(const QString &windowClass) {
    const QString name = QStringLiteral("ZANTOWiz-%1-%2").arg(windowClass).arg(::getuid());
    // Without a runtime folder of the user's, the temporary folder (where a socket named without a
    // folder goes anyway), so the lock beside it never lands in the current folder.
    const QString runtime = RuntimeFolder();
    return (runtime.isEmpty() ? QDir::tempPath() + QLatin1Char('/') : runtime) + name;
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

InstanceClaim::InstanceClaim(const QString &windowClass, QObject *parent)
    : QObject(parent), windowClass_(windowClass) {
    lock_ = OpenLockFile(InstanceSocketName(windowClass) + QStringLiteral(".lock"));
    // Without a lock file of our own, listening alone decides, as well as it can.
    if (lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock_);
        lock_ = -1;
        return;
    }
    // The lock is ours: any socket under the name was left by an instance that has ended.
    if (lock_ >= 0)
        QLocalServer::removeServer(InstanceSocketName(windowClass));
    listener_ = std::make_unique<InstanceListener>(windowClass);
    connect(listener_.get(), &InstanceListener::activateRequested, this, &InstanceClaim::activateRequested);
}

InstanceClaim::~InstanceClaim() {
    listener_.reset(); // the socket goes before the lock is let go
    if (lock_ >= 0)
        ::close(lock_);
}

bool InstanceClaim::IsFirst() const {
    return listener_ && listener_->IsListening();
}

bool InstanceClaim::HandOver() const {
    // The first start listens as soon as it holds the lock; a moment may pass before it does.
    QDeadlineTimer deadline(HandOverMs);
    while (!InstanceListening(windowClass_)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return SendActivate(windowClass_);
}

} // namespace zanto
