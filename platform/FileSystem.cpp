#include "FileSystem.h"

#include "CallSeam.h"
#include "Descriptor.h"
#include "ReadOnlyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zanto {

namespace {

std::mutex &HookMutex() {
    static std::mutex mutex;
    return mutex;
}

FileFaultHook &Hook() {
    static FileFaultHook hook;
    return hook;
}

QByteArray Native(const QString &path) {
    return QFile::encodeName(path);
}

bool StatPath(const QString &path, struct stat &st) {
    return ::stat(Native(path).constData(), &st) == 0;
}
bool LstatPath(const QString &path, struct stat &st) {
    return ::lstat(Native(path).constData(), &st) == 0;
}

bool OwnerMayWrite(const struct stat &st) {
    return (st.st_mode & S_IWUSR) != 0;
}

// The folder part of a path ("." for a bare name).
QString ParentOf(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

// Writes all of `data` to the open file at `path`, however few bytes each write takes.
bool WriteAll(int fd, const char *data, qsizetype size, const QString &path) {
    while (size > 0) {
        const ssize_t n = SeamWrite(fd, data, static_cast<size_t>(size), path);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

constexpr int TempTailLength = 8; // base-36 digits after ".tmp"
const QByteArray TempMark = QByteArrayLiteral(".tmp");

// The longest name the folder's file system takes, in bytes.
qsizetype LongestName(const QString &folder) {
    const long longest = ::pathconf(Native(folder).constData(), _PC_NAME_MAX);
    return longest > 0 && longest < NAME_MAX ? longest : NAME_MAX;
}

// The start of a temporary name for `name`: a dot and as much of the name as leaves room for the
// mark and the tail within `longest` bytes, cut between whole characters.
QByteArray TempPrefix(const QByteArray &name, qsizetype longest) {
    qsizetype keep = std::min(name.size(), longest - 1 - TempMark.size() - TempTailLength);
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep; // never half a UTF-8 character
    return '.' + name.left(std::max<qsizetype>(keep, 0)) + TempMark;
}

// A hidden name beside `target`, with a random tail, for a file that is renamed over it when done.
// It fits the folder's file system whatever the target's length.
QString TempNameBeside(const QString &target) {
    const QString folder = ParentOf(target);
    QByteArray tail = QByteArray::number(QRandomGenerator::global()->generate64() % 2821109907456ULL, 36);
    tail.prepend(QByteArray(TempTailLength - tail.size(), '0')); // 36^8 values, always 8 digits
    const QByteArray name = Native(target.mid(target.lastIndexOf(QLatin1Char('/')) + 1));
    return folder + QLatin1Char('/') + QFile::decodeName(TempPrefix(name, LongestName(folder)) + tail);
}

// Whether `name` has the form of a temporary name of ours, for `target` when one is given.
bool IsTempName(const QByteArray &name, const QByteArray *target, qsizetype longest) {
    const qsizetype head = name.size() - TempTailLength;
    if (head <= TempMark.size() + 1 || !name.startsWith('.') ||
        name.mid(head - TempMark.size(), TempMark.size()) != TempMark)
        return false;
    for (qsizetype i = head; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])) &&
            !std::islower(static_cast<unsigned char>(name[i])))
            return false;
    return !target || name.left(head) == TempPrefix(*target, longest);
}

// A new, exclusively created file beside `target` with the given mode; -1 on failure.
int CreateTempBeside(const QString &target, mode_t mode, QString &tempPath) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempPath = TempNameBeside(target);
        const int fd = SeamOpen(tempPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Flushes an open file, asking the seam first with `path`.
bool FlushDescriptor(int fd, const QString &path) {
    if (FileFaultInjected(FileOp::Flush, path)) {
        errno = EIO;
        return false;
    }
    return ::fsync(fd) == 0;
}

// At most `size` bytes of one open file into another, chunk by chunk, each chunk first offered to the
// fault seam (with the target's path) and to `stop`. The kernel copies when it can; otherwise through
// a buffer. A source that grows while it is read is copied as large as it was.
bool CopyContent(int in, int out, std::int64_t size, const QString &source, const QString &target,
                 const std::atomic<bool> *stop) {
    constexpr std::int64_t chunk = std::int64_t{1} << 20;
    if (size > chunk)
        ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    bool kernelCopies = true;
    std::vector<char> buffer;
    for (std::int64_t left = size; left > 0;) {
        if (FileFaultInjected(FileOp::WriteChunk, target) ||
            (stop && stop->load(std::memory_order_relaxed))) {
            errno = 0;
            return false;
        }
        const std::size_t want = static_cast<std::size_t>(std::min(left, chunk));
        if (kernelCopies) {
            const ssize_t n = SeamCopyRange(in, out, want, target);
            if (n > 0) {
                left -= n;
                continue;
            }
            if (n == 0)
                return true; // the source shrank while it was read
            if (errno == EINTR)
                continue;
            // Not offered between these files (another file system, an old kernel): copy through memory.
            if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL)
                return false;
            kernelCopies = false;
            buffer.resize(static_cast<std::size_t>(chunk));
        }
        ssize_t n = 0;
        do
            n = SeamRead(in, buffer.data(), want, source);
        while (n < 0 && errno == EINTR);
        if (n <= 0)
            return n == 0;
        if (!WriteAll(out, buffer.data(), n, target))
            return false;
        left -= n;
    }
    return true;
}

// The bits the process takes away from every file it makes, read once: a copy whose mode the mask
// leaves alone needs no change of mode after its creation.
mode_t CreationMask() {
    static const mode_t mask = [] {
        const std::optional<QByteArray> status =
            ReadRegularFile(QStringLiteral("/proc/self/status"), 1 << 16);
        if (status) {
            for (const QByteArray &line : status->split('\n')) {
                if (line.startsWith("Umask:")) {
                    bool ok = false;
                    const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                    if (ok)
                        return static_cast<mode_t>(value);
                }
            }
        }
        return static_cast<mode_t>(0777); // unknown: always set the mode
    }();
    return mask;
}

// Gives the temporary file the mode (and, for root, the owner) of the file it replaces.
void KeepModeAndOwner(int fd, const struct stat &old) {
    ::fchmod(fd, old.st_mode & 07777);
    if (::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Keeping the owner is a courtesy; the content matters more.
    }
}

// Moves a finished temporary file over `target`; removes it when that fails.
bool PutInPlace(const QString &tempPath, const QString &target) {
    if (FileFaultInjected(FileOp::Rename, tempPath) || FileFaultInjected(FileOp::Rename, target) ||
        SeamRename(tempPath, target) != 0) {
        ::unlink(Native(tempPath).constData());
        return false;
    }
    return true;
}

// Whether a copy may put a new file at `target`: nothing is there, or a link (replaced, never
// followed), or a regular file whose owner write bit is set. `old` receives what is there.
bool MayReplaceEntry(const QString &target, struct stat &old, bool &exists) {
    exists = LstatPath(target, old);
    if (!exists)
        return errno == ENOENT;
    if (S_ISLNK(old.st_mode))
        return true;
    if (S_ISREG(old.st_mode) && !OwnerMayWrite(old)) {
        errno = EACCES;
        return false;
    }
    if (!S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    return true;
}

// Upper-cased UTF-16 ordinal order, ties broken by the exact name.
bool NameLess(const FoundEntry &a, const FoundEntry &b) {
    const int c = QString::compare(a.name.toUpper(), b.name.toUpper(), Qt::CaseSensitive);
    if (c != 0)
        return c < 0;
    return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
}

unsigned AttributesOf(const QString &path, const QString &name, std::int64_t *size) {
    struct stat link;
    if (!LstatPath(path, link))
        return 0xFFFFFFFFu;
    struct stat st = link;
    unsigned attrs = 0;
    if (S_ISLNK(link.st_mode)) {
        attrs |= FileAttrSymLink;
        if (!StatPath(path, st))
            st = link; // a dangling link: only the link itself
    }
    if (S_ISDIR(st.st_mode))
        attrs |= FileAttrDirectory;
    else if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        attrs |= FileAttrDevice;
    if (!S_ISLNK(st.st_mode) && !OwnerMayWrite(st))
        attrs |= FileAttrReadOnly;
    if (name.startsWith(QLatin1Char('.')))
        attrs |= FileAttrHidden;
    if (size)
        *size = S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : 0;
    return attrs;
}

QString NameOf(const QString &path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

bool MatchFrom(const QString &name, qsizetype n, const QString &mask, qsizetype m) {
    // Greedy match with one backtrack point for the last "*": linear in practice.
    qsizetype starMask = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() &&
                   (mask[m] == QLatin1Char('?') || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

} // namespace

void SetFileFaultHook(FileFaultHook hook) {
    std::lock_guard lock(HookMutex());
    Hook() = std::move(hook);
}

bool FileFaultInjected(FileOp op, const QString &path) {
    FileFaultHook hook;
    {
        std::lock_guard lock(HookMutex());
        hook = Hook();
    }
    return hook && hook(op, path);
}

bool MatchesMask(const QString &name, const QString &mask) {
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return true;
    return MatchFrom(name, 0, mask, 0);
}

std::vector<FoundEntry> FindFiles(const QString &folder, const QString &mask, unsigned attrMask) {
    std::vector<FoundEntry> found;
    QString base = folder.isEmpty() ? QStringLiteral("./") : folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    DIR *dir = ::opendir(Native(base).constData());
    if (!dir)
        return found;
    constexpr unsigned wanted = FileAttrHidden | FileAttrSystem | FileAttrDirectory;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (!MatchesMask(name, mask))
            continue;
        std::int64_t size = 0;
        const unsigned attrs = AttributesOf(base + name, name, &size);
        if (attrs == 0xFFFFFFFFu || (attrs & wanted & ~attrMask) != 0)
            continue;
        found.push_back({name, attrs, size});
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(), NameLess);
    return found;
}

unsigned FileAttributes(const QString &path) {
    return AttributesOf(path, NameOf(path), nullptr);
}

bool FileExists(const QString &path) {
    struct stat st;
    return StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const QString &path) {
    struct stat st;
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool EntryExists(const QString &path) {
    struct stat st;
    return LstatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool IsReadOnlyEntry(const QString &path) {
    struct stat st;
    return LstatPath(path, st) && S_ISREG(st.st_mode) && !OwnerMayWrite(st);
}

bool IsReadOnly(const QString &path) {
    struct stat st;
    return StatPath(path, st) && !OwnerMayWrite(st);
}

std::int64_t FileSize(const QString &path) {
    struct stat st;
    if (!StatPath(path, st) || S_ISDIR(st.st_mode))
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool DeleteFile(const QString &path) {
    if (FileFaultInjected(FileOp::Delete, path))
        return false;
    struct stat st;
    if (!LstatPath(path, st) || S_ISDIR(st.st_mode))
        return false;
    if (!S_ISLNK(st.st_mode) && !OwnerMayWrite(st))
        return false;
    return ::unlink(Native(path).constData()) == 0;
}

bool CopyFileReplace(const QString &source, const QString &target, const std::atomic<bool> *stop,
                     Durability durability) {
    if (FileFaultInjected(FileOp::Copy, source) || FileFaultInjected(FileOp::Copy, target))
        return false;
    // Opened without waiting, so a pipe or a device is turned away here instead of holding the copy.
    const Descriptor in(SeamOpen(source, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (in.Get() < 0)
        return false;
    struct stat src;
    if (::fstat(in.Get(), &src) != 0 || !S_ISREG(src.st_mode)) {
        errno = 0;
        return false;
    }
    struct stat old;
    bool exists = false;
    if (!MayReplaceEntry(target, old, exists))
        return false;
    if (exists && old.st_dev == src.st_dev && old.st_ino == src.st_ino) {
        errno = EINVAL; // a file cannot replace itself
        return false;
    }

    QString tempPath;
    // The copy takes the source's permissions, read-only included, as a copy's attributes do.
    const mode_t mode = src.st_mode & 0777;
    const int out = CreateTempBeside(target, mode | S_IWUSR, tempPath);
    if (out < 0)
        return false;
    bool ok = CopyContent(in.Get(), out, static_cast<std::int64_t>(src.st_size), source, target, stop);
    int code = errno;
    if (ok && ((mode & S_IWUSR) == 0 || (mode & CreationMask()) != 0)) {
        ok = ::fchmod(out, mode) == 0;
        code = errno;
    }
    if (ok && durability == Durability::Flushed && !FlushDescriptor(out, tempPath)) {
        ok = false;
        code = errno;
    }
    if (::close(out) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(Native(tempPath).constData());
        errno = code;
        return false;
    }
    if (!PutInPlace(tempPath, target))
        return false;
    return durability != Durability::Flushed || FlushFolder(ParentOf(target));
}

bool RenameFile(const QString &from, const QString &to) {
    if (FileFaultInjected(FileOp::Rename, from) || FileFaultInjected(FileOp::Rename, to))
        return false;
    // Renaming never replaces an existing entry.
    if (SeamRename(from, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat st; // a file system without the no-replace flag
    if (LstatPath(to, st))
        return false;
    return SeamRename(from, to) == 0;
}

bool CreateFolder(const QString &path) {
    if (FileFaultInjected(FileOp::MakeFolder, path))
        return false;
    return ::mkdir(Native(path).constData(), 0777) == 0;
}

QString CreatePrivateFolder(const QString &parent, const QString &prefix) {
    const QString base = WithTrailingSeparator(parent) + prefix;
    if (FileFaultInjected(FileOp::MakeFolder, base))
        return {};
    QByteArray pattern = Native(base) + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) // mode 0700
        return {};
    return QFile::decodeName(pattern) + QLatin1Char('/');
}

int RemoveFolder(const QString &path) {
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    struct stat st;
    if (!LstatPath(folder, st)) {
        struct stat parent;
        return StatPath(ParentOf(folder), parent) ? 2 : 3;
    }
    if (!S_ISDIR(st.st_mode))
        return 267;
    if (FileFaultInjected(FileOp::RemoveFolder, path))
        return 5;
    if (::rmdir(Native(folder).constData()) == 0)
        return 0;
    return RemoveFolderErrorCode(errno);
}

int RemoveFolderErrorCode(int error) {
    switch (error) {
    case ENOTEMPTY:
    case EEXIST:
        return 145;
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 267;
    default:
        return 5;
    }
}

bool WriteFileAtomically(const QString &path, const QByteArray &bytes) {
    if (FileFaultInjected(FileOp::WriteFile, path))
        return false;
    // The file itself is replaced: a link is never written through, and only a regular file is
    // replaced (a pipe or a device is no file of ours).
    struct stat old;
    const bool exists = LstatPath(path, old);
    if (exists ? !S_ISREG(old.st_mode) || !OwnerMayWrite(old) : errno != ENOENT)
        return false;
    QString tempPath;
    const int fd = CreateTempBeside(path, exists ? (old.st_mode & 0777) : 0666, tempPath);
    if (fd < 0)
        return false;
    if (exists)
        KeepModeAndOwner(fd, old);
    // On the disk before it takes the name, so that a power cut leaves the old file or the new one.
    bool ok = WriteAll(fd, bytes.constData(), bytes.size(), tempPath) && FlushDescriptor(fd, tempPath);
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(Native(tempPath).constData());
        return false;
    }
    return PutInPlace(tempPath, path) && FlushFolder(ParentOf(path));
}

bool AppendToFile(const QString &path, const QByteArray &bytes) {
    if (FileFaultInjected(FileOp::WriteFile, path))
        return false;
    const Descriptor fd(SeamOpen(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
    struct stat st;
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (!WriteAll(fd.Get(), bytes.constData(), bytes.size(), path)) {
        const int code = errno;
        if (::ftruncate(fd.Get(), st.st_size) != 0) { // a part of the bytes is taken back
        }
        errno = code;
        return false;
    }
    return FlushDescriptor(fd.Get(), path);
}

bool FlushFolder(const QString &folder) {
    if (FileFaultInjected(FileOp::Flush, folder)) {
        errno = EIO;
        return false;
    }
    const Descriptor fd(::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.Get() >= 0 && ::fsync(fd.Get()) == 0;
}

bool FlushFileSystem(const QString &folder) {
    if (FileFaultInjected(FileOp::FlushAll, folder)) {
        errno = EIO;
        return false;
    }
    const Descriptor fd(::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.Get() >= 0 && ::syncfs(fd.Get()) == 0;
}

bool KeepEntryAs(const QString &entry, const QString &saved, bool &moved) {
    moved = false;
    if (FileFaultInjected(FileOp::Link, entry) || FileFaultInjected(FileOp::Link, saved)) {
        errno = EIO;
        return false;
    }
    // A second name for the same file (a link is linked as the link): it takes no room.
    if (::link(Native(entry).constData(), Native(saved).constData()) == 0)
        return true;
    if (errno != EPERM && errno != EMLINK && errno != ENOTSUP && errno != ENOSYS)
        return false;
    // A file system without hard links: the entry itself moves, which takes no room either.
    if (!RenameFile(entry, saved))
        return false;
    moved = true;
    return true;
}

bool RenameOver(const QString &from, const QString &to) {
    if (FileFaultInjected(FileOp::Rename, from) || FileFaultInjected(FileOp::Rename, to))
        return false;
    return SeamRename(from, to) == 0;
}

bool IsRealFolder(const QString &path) {
    QString folder = path;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    struct stat st;
    return LstatPath(folder, st) && S_ISDIR(st.st_mode);
}

namespace {

// Removes the temporary files of ours in `folder`: those of `target` (a name in it) only, or all.
int RemoveTempsIn(const QString &folder, const QByteArray *target) {
    const Descriptor dir(::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (dir.Get() < 0)
        return 0;
    DIR *stream = ::fdopendir(::dup(dir.Get()));
    if (!stream)
        return 0;
    const qsizetype longest = LongestName(folder);
    std::vector<QByteArray> found;
    while (const dirent *entry = ::readdir(stream)) {
        const QByteArray name(entry->d_name);
        if (IsTempName(name, target, longest))
            found.push_back(name);
    }
    ::closedir(stream);
    int removed = 0;
    for (const QByteArray &name : found) {
        struct stat st;
        // Only a file or link of this user's: never a folder, never someone else's.
        if (::fstatat(dir.Get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            st.st_uid != ::geteuid() || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            continue;
        if (FileFaultInjected(FileOp::Delete, folder + QLatin1Char('/') + QFile::decodeName(name)))
            continue;
        removed += ::unlinkat(dir.Get(), name.constData(), 0) == 0;
    }
    return removed;
}

} // namespace

int RemoveLeftTemporaries(const QString &folder) {
    return RemoveTempsIn(folder, nullptr);
}

int RemoveLeftTemporariesOf(const QString &path) {
    const QByteArray name = Native(NameOf(path));
    return RemoveTempsIn(ParentOf(path), &name);
}

QString WithTrailingSeparator(const QString &folder) {
    QString native = QDir::toNativeSeparators(folder);
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return native;
}

bool IsPlainName(const QString &name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace zanto
