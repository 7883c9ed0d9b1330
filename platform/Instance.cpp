#include "Instance.h"

#include "Descriptor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace zanto {

namespace {

// The request a second start sends and the answer the running instance gives.
const QByteArray ActivateMessage = QByteArrayLiteral("activate\n");
const QByteArray AcknowledgeMessage = QByteArrayLiteral("ok\n");
constexpr int ConnectTimeoutMs = 1000;
constexpr int AnswerTimeoutMs = 3000;
// Longer than any request or answer: a peer that sends more without a line end is let go.
constexpr qsizetype MaxMessageBytes = 64;

// A folder that is the user's alone: owned by the user, reachable by no one else.
bool IsPrivate(const struct stat &st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// The per-user runtime folder ($XDG_RUNTIME_DIR, private to the user) when there is one.
QString RuntimeFolder() {
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return {};
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !IsPrivate(st))
        return {};
    return QDir::cleanPath(folder) + QLatin1Char('/');
}

// Where the socket and its lock lie: the runtime folder, else a folder of the user's own in the
// temporary folder, made (mode 0700) when `make` asks for it. In a shared temporary folder another
// user may hold that name first: the folder is then refused, never used.
struct InstanceFolder {
    QString path;    // with a trailing separator; empty when there is none to use
    QString refused; // the folder that is not the user's alone
};

InstanceFolder FindInstanceFolder(bool make) {
    if (QString runtime = RuntimeFolder(); !runtime.isEmpty())
        return {runtime, {}};
    const QString folder = QDir::tempPath() + QStringLiteral("/ZANTOWiz-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(folder);
    const bool made = make && ::mkdir(native.constData(), 0700) == 0;
    // Opened without following a link, so what is checked is the folder itself.
    const Descriptor opened(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (opened.Get() < 0)
        return {{}, errno == ENOENT ? QString() : folder};
    struct stat st;
    if (made)
        ::fchmod(opened.Get(), 0700); // whatever the umask took away
    if (::fstat(opened.Get(), &st) != 0 || !IsPrivate(st) || (st.st_mode & 0700) != 0700)
        return {{}, folder};
    return {folder + QLatin1Char('/'), {}};
}

QString SocketNameIn(const QString &folder, const QString &windowClass) {
    return folder.isEmpty() ? QString()
                            : folder + QStringLiteral("ZANTOWiz-%1-%2").arg(windowClass).arg(::getuid());
}

// The address of a socket file; false when the path does not fit.
bool SocketAddress(const QByteArray &path, sockaddr_un &address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

// True when the process at the other end of a connected socket runs as this user.
bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof(peer) &&
           peer.uid == ::getuid();
}

// Connects to the listener under `path` (waiting at most ConnectTimeoutMs while its queue is
// full); a non-blocking descriptor, or -1 when nobody of this user listens there.
int ConnectTo(const QString &path) {
    sockaddr_un address;
    if (!SocketAddress(QFile::encodeName(path), address))
        return -1;
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.Get() < 0)
        return -1;
    const timeval timeout{ConnectTimeoutMs / 1000, (ConnectTimeoutMs % 1000) * 1000};
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0 ||
        !PeerIsThisUser(socket.Get()))
        return -1;
    const int flags = ::fcntl(socket.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.Get(), F_SETFL, flags | O_NONBLOCK) != 0)
        return -1;
    return socket.Release();
}

// Sends a short message whole on a non-blocking socket; false when it does not go at once.
bool SendMessage(int fd, const QByteArray &message) {
    const ssize_t sent = ::send(fd, message.constData(), static_cast<size_t>(message.size()), MSG_NOSIGNAL);
    return sent == message.size();
}

// Reads what has arrived into `received`. False when the peer has closed, failed or sent more
// than a message.
bool ReadAvailable(int fd, QByteArray &received) {
    char buffer[MaxMessageBytes];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got > 0) {
            received.append(buffer, got);
            if (received.size() > MaxMessageBytes)
                return false;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Waits on a connected socket for the acknowledgement, letting the event loop run so that a
// listener in this same thread can answer.
bool AwaitAcknowledgement(int fd) {
    QByteArray received;
    auto acknowledged = [&] { return received.contains(AcknowledgeMessage); };
    if (QCoreApplication::instance() == nullptr) {
        const QDeadlineTimer deadline(AnswerTimeoutMs);
        pollfd wait{fd, POLLIN, 0};
        while (!acknowledged() && ::poll(&wait, 1, int(deadline.remainingTime())) > 0) {
            if (!ReadAvailable(fd, received))
                break;
        }
        return acknowledged();
    }
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QSocketNotifier answer(fd, QSocketNotifier::Read);
    QObject::connect(&answer, &QSocketNotifier::activated, &loop, [&] {
        if (!ReadAvailable(fd, received) || acknowledged())
            loop.quit();
    });
    timeout.start(AnswerTimeoutMs);
    if (ReadAvailable(fd, received) && !acknowledged())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return acknowledged();
}

// Makes a listening socket under `path` that only this user can reach: it is bound inside a
// private folder made beside the name, made the user's alone, and then moved onto the name.
int ListenAt(const QString &path) {
    if (path.isEmpty())
        return -1;
    const QFileInfo target(path);
    QByteArray folder = QFile::encodeName(target.absolutePath() + QStringLiteral("/ZANTOWiz-XXXXXX"));
    if (::mkdtemp(folder.data()) == nullptr)
        return -1;
    const QByteArray bound = folder + "/s";
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    bool listening = false;
    if (sockaddr_un address;
        socket.Get() >= 0 && SocketAddress(bound, address) &&
        ::bind(socket.Get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0)
        listening = ::chmod(bound.constData(), 0600) == 0 && ::listen(socket.Get(), SOMAXCONN) == 0 &&
                    ::rename(bound.constData(), QFile::encodeName(path).constData()) == 0;
    ::unlink(bound.constData()); // left only when it could not be moved
    ::rmdir(folder.constData());
    return listening ? socket.Release() : -1;
}

// One connection to the listener: reads requests line by line and answers each activation.
class InstanceConnection : public QObject {
public:
    InstanceConnection(int fd, std::function<void()> activate, QObject *parent)
        : QObject(parent), socket_(fd), activate_(std::move(activate)),
          readable_(new QSocketNotifier(fd, QSocketNotifier::Read, this)) {
        connect(readable_, &QSocketNotifier::activated, this, &InstanceConnection::Read);
    }
    ~InstanceConnection() override { delete readable_; } // before its socket closes

private:
    void Read() {
        const bool open = ReadAvailable(socket_.Get(), received_);
        for (qsizetype end = received_.indexOf('\n'); end >= 0; end = received_.indexOf('\n')) {
            const QByteArray line = received_.left(end + 1);
            received_.remove(0, end + 1);
            if (line != ActivateMessage)
                continue;
            SendMessage(socket_.Get(), AcknowledgeMessage);
            activate_();
        }
        // A client that says nothing (a lookup) and closes, or says too much, is let go.
        if (!open) {
            readable_->setEnabled(false);
            deleteLater();
        }
    }

    Descriptor socket_;
    std::function<void()> activate_;
    QSocketNotifier *readable_;
    QByteArray received_;
};

constexpr int HandOverMs = 5000;
// How long listening rests when the process has run out of descriptors.
constexpr int AcceptPauseMs = 200;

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
    return SocketNameIn(FindInstanceFolder(false).path, windowClass);
}

bool InstanceListening(const QString &windowClass) {
    const Descriptor socket(ConnectTo(InstanceSocketName(windowClass)));
    return socket.Get() >= 0;
}

bool SendActivate(const QString &windowClass) {
    const Descriptor socket(ConnectTo(InstanceSocketName(windowClass)));
    if (socket.Get() < 0 || !SendMessage(socket.Get(), ActivateMessage))
        return false;
    return AwaitAcknowledgement(socket.Get());
}

InstanceListener::InstanceListener(const QString &windowClass, QObject *parent) : QObject(parent) {
    // A live listener keeps its socket; only one left behind by a crashed instance is replaced.
    if (InstanceListening(windowClass))
        return;
    const QString path = SocketNameIn(FindInstanceFolder(true).path, windowClass);
    socket_ = ListenAt(path);
    if (socket_ < 0)
        return;
    path_ = path;
    incoming_ = new QSocketNotifier(socket_, QSocketNotifier::Read, this);
    connect(incoming_, &QSocketNotifier::activated, this, &InstanceListener::AcceptConnections);
}

InstanceListener::~InstanceListener() {
    if (socket_ < 0)
        return;
    delete incoming_;
    ::close(socket_);
    ::unlink(QFile::encodeName(path_).constData());
}

bool InstanceListener::IsListening() const {
    return socket_ >= 0;
}

void InstanceListener::AcceptConnections() {
    for (;;) {
        const int client = ::accept4(socket_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors or memory: the waiting connection stays queued and keeps the socket
            // readable, so listening pauses a while rather than being woken at once, again and again.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                incoming_->setEnabled(false);
                QTimer::singleShot(AcceptPauseMs, incoming_,
                                   [notifier = incoming_] { notifier->setEnabled(true); });
            }
            return;
        }
        if (!PeerIsThisUser(client)) {
            ::close(client);
            continue;
        }
        auto activate = [this] { emit activateRequested(); };
        new InstanceConnection(client, activate, this);
    }
}

InstanceClaim::InstanceClaim(const QString &windowClass, QObject *parent)
    : QObject(parent), windowClass_(windowClass) {
    const InstanceFolder folder = FindInstanceFolder(true);
    if (folder.path.isEmpty()) {
        refusedFolder_ = folder.refused;
        return;
    }
    const QString socketName = SocketNameIn(folder.path, windowClass);
    lock_ = OpenLockFile(socketName + QStringLiteral(".lock"));
    // Without a lock file of our own, listening alone decides, as well as it can.
    if (lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock_);
        lock_ = -1;
        role_ = InstanceRole::Later;
        return;
    }
    // The lock is ours: any socket under the name was left by an instance that has ended.
    if (lock_ >= 0)
        ::unlink(QFile::encodeName(socketName).constData());
    listener_ = std::make_unique<InstanceListener>(windowClass);
    connect(listener_.get(), &InstanceListener::activateRequested, this, &InstanceClaim::activateRequested);
    if (listener_->IsListening())
        role_ = InstanceRole::First;
    else if (lock_ < 0 && InstanceListening(windowClass))
        role_ = InstanceRole::Later;
}

InstanceClaim::~InstanceClaim() {
    listener_.reset(); // the socket goes before the lock is let go
    if (lock_ >= 0)
        ::close(lock_);
}

InstanceRole InstanceClaim::Role() const {
    return role_;
}

bool InstanceClaim::IsFirst() const {
    return role_ == InstanceRole::First;
}

QString InstanceClaim::RefusedFolder() const {
    return refusedFolder_;
}

bool InstanceClaim::HandOver() const {
    if (role_ != InstanceRole::Later)
        return false;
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
