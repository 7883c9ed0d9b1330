#include "ReadOnlyFile.h"

#include "CallSeam.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zanto {

namespace {

QByteArray Native(const QString &path) {
    return QFile::encodeName(path);
}

// Keeps a descriptor only when it is a regular file, and takes back the no-wait flag so that reads
// behave as usual (a regular file never makes them wait).
int KeepRegular(int fd, qint64 &size) {
    struct stat st;
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    size = static_cast<qint64>(st.st_size);
    return fd;
}

// The path the kernel gives for an open descriptor; empty when it cannot say.
QString PathOfDescriptor(int fd) {
    char buffer[PATH_MAX + 1];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buffer, PATH_MAX);
    if (n <= 0)
        return {};
    return QFile::decodeName(QByteArray(buffer, n));
}

} // namespace

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile &&other) noexcept
    : fd_(other.fd_), size_(other.size_), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

ReadOnlyFile &ReadOnlyFile::operator=(ReadOnlyFile &&other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

ReadOnlyFile ReadOnlyFile::Open(const QString &path) {
    if (path.isEmpty())
        return {};
    qint64 size = 0;
    const int fd = KeepRegular(SeamOpen(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY), size);
    return fd < 0 ? ReadOnlyFile() : ReadOnlyFile(fd, size, path);
}

ReadOnlyFile ReadOnlyFile::OpenInside(const QString &realFolder, const QString &name) {
    if (realFolder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) ||
        name == QLatin1String("..") || name == QLatin1String("."))
        return {};
    ReadOnlyFile file = Open(realFolder + name);
    if (!file.IsOpen())
        return {};
    // What was opened, links followed: the kernel's own name for it, so no later change of the
    // links can make it something else.
    const QString opened = PathOfDescriptor(file.fd_);
    if (opened.isEmpty() || !LiesInside(opened, realFolder))
        return {};
    return file;
}

std::optional<QByteArray> ReadOnlyFile::ReadAll(qint64 maxBytes) {
    if (fd_ < 0 || size_ > maxBytes)
        return std::nullopt;
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(size_));
    qint64 have = 0;
    // The size can change while the file is read: no more than the limit is ever taken.
    for (;;) {
        if (have == bytes.size()) {
            if (bytes.size() >= maxBytes + 1)
                return std::nullopt;
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(maxBytes + 1, bytes.size() + 65536)));
        }
        const ssize_t n = SeamRead(fd_, bytes.data() + have, static_cast<size_t>(bytes.size() - have), path_);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        have += n;
    }
    if (have > maxBytes)
        return std::nullopt;
    bytes.truncate(static_cast<qsizetype>(have));
    return bytes;
}

std::optional<QByteArray> ReadRegularFile(const QString &path, qint64 maxBytes) {
    return ReadOnlyFile::Open(path).ReadAll(maxBytes);
}

bool RegularFileExists(const QString &path) {
    struct stat st;
    return !path.isEmpty() && ::stat(Native(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString RealFolderPath(const QString &folder) {
    if (folder.isEmpty())
        return {};
    char *real = ::realpath(Native(folder).constData(), nullptr);
    if (!real)
        return {};
    const QByteArray bytes(real);
    std::free(real);
    struct stat st;
    if (::stat(bytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    QString path = QFile::decodeName(bytes);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

bool LiesInside(const QString &path, const QString &realFolder) {
    if (realFolder.isEmpty())
        return false;
    QString folder = realFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return path.startsWith(folder) || path + QLatin1Char('/') == folder;
}

} // namespace zanto
