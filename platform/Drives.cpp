/*
 * Answers drive questions by combining the kernel's mount list, sysfs and statvfs. A path is first
 * reduced to its nearest existing folder, then matched against the mount points to give a drive
 * root; that root is what the type and size queries expect. Nothing is cached: the mount list is
 * read again on each lookup, so drives mounted or removed meanwhile are seen. Failures come back
 * as an empty root, NoRootDir or -1, not as exceptions.
 */
#include "Drives.h"

#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <optional>
#include <sys/statvfs.h>
#include <vector>

namespace zanto {

namespace {

struct MountEntry {
    QString mountPoint; // without trailing separator, "/" for the root
    QString device;     // "MAJ:MIN"
    QString fsType;
};

// Mount points in /proc/self/mountinfo write blanks, tabs, line feeds and backslashes as "\ooo".
QString DecodeMountField(const QByteArray &field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // "\040" is octal 32, a blank. A sequence that is not three octal digits, or is above 255
        // such as "\777", stays as written. Bytes are collected first and decoded as UTF-8 at the
        // end, since one character may span several bytes.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int code = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3 && code < 256) {
                out += static_cast<char>(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromUtf8(out);
}

// "id parent MAJ:MIN root mountpoint options [optional fields] - fstype source superoptions"
std::vector<MountEntry> ReadMounts() {
    std::vector<MountEntry> mounts;
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return mounts;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf(QByteArrayLiteral("-"));
        // Six fixed fields precede the optional ones, so the dash is at index 6 or later; their
        // number varies, so the type is found from the dash. The empty piece after the last line
        // feed is dropped here too.
        if (fields.size() < 5 || dash < 6 || dash + 1 >= fields.size())
            continue;
        mounts.push_back({DecodeMountField(fields[4]), QString::fromLatin1(fields[2]),
                          DecodeMountField(fields[dash + 1])});
    }
    return mounts;
}

// The mount point text of a drive root: no trailing separator, except for "/" itself.
QString MountPointOfRoot(const QString &driveRoot) {
    QString point = driveRoot;
    while (point.size() > 1 && point.endsWith(QLatin1Char('/')))
        point.chop(1);
    return point;
}

// The added separator keeps "/mnt/usb2" from counting as under "/mnt/usb". The root is handled
// apart, because adding a separator to it would give "//".
bool UnderMountPoint(const QString &path, const QString &mountPoint) {
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

// The entry mounted last at exactly this mount point (later mounts hide earlier ones).
std::optional<MountEntry> FindMount(const QString &mountPoint) {
    std::optional<MountEntry> found;
    for (const MountEntry &entry : ReadMounts())
        if (entry.mountPoint == mountPoint)
            found = entry;
    return found;
}

// The nearest folder of the path that exists, with links resolved.
QString NearestExistingFolder(const QString &path) {
    // For "/mnt/usb/new/a.txt" with "new" missing, the loop climbs to "/mnt/usb". It ends at "/",
    // whose parent is itself. Links are resolved because the mount list holds real paths.
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (true) {
        const QFileInfo info(current);
        if (info.isDir())
            return info.canonicalFilePath();
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            return {};
        current = parent;
    }
}

bool ReadsOne(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == "1";
}

// sysfs marks the block device, or for a partition its parent device, as removable.
bool IsRemovableDevice(const QString &device) {
    const QString link = QStringLiteral("/sys/dev/block/") + device;
    if (!QFileInfo::exists(link))
        return false;
    if (ReadsOne(link + QStringLiteral("/removable")))
        return true;
    const QString real = QFileInfo(link).canonicalFilePath();
    // A partition has no such mark of its own: for ".../block/sdb/sdb1" the file read is
    // ".../block/sdb/removable".
    return !real.isEmpty() && ReadsOne(QFileInfo(real).path() + QStringLiteral("/removable"));
}

// The file system type decides before the device does, so a disc in a removable drive is CdRom,
// not Removable. Whatever matches no test counts as Fixed.
DriveType TypeOfFileSystem(const QString &fsType, const QString &device) {
    static const QSet<QString> cdRom{QStringLiteral("iso9660"), QStringLiteral("udf")};
    static const QSet<QString> remote{QStringLiteral("nfs"),        QStringLiteral("nfs4"),
                                      QStringLiteral("cifs"),       QStringLiteral("sshfs"),
                                      QStringLiteral("fuse.sshfs"), QStringLiteral("9p"),
                                      QStringLiteral("afs"),        QStringLiteral("ncpfs"),
                                      QStringLiteral("davfs"),      QStringLiteral("fuse.davfs")};
    static const QSet<QString> ram{QStringLiteral("tmpfs"), QStringLiteral("ramfs")};
    if (cdRom.contains(fsType))
        return DriveType::CdRom;
    if (remote.contains(fsType) || fsType.startsWith(QLatin1String("smb")))
        return DriveType::Remote;
    if (ram.contains(fsType))
        return DriveType::RamDisk;
    if (IsRemovableDevice(device))
        return DriveType::Removable;
    return DriveType::Fixed;
}

std::optional<struct statvfs> QueryFileSystem(const QString &driveRoot) {
    if (driveRoot.isEmpty() || FileFaultInjected(FileOp::DriveQuery, driveRoot))
        return std::nullopt;
    // The word struct is needed, as statvfs also names the function.
    struct statvfs facts {};
    if (::statvfs(QFile::encodeName(driveRoot).constData(), &facts) != 0)
        return std::nullopt;
    return facts;
}

} // namespace

QString SystemDrives::DriveRoot(const QString &path) {
    if (path.isEmpty())
        return {};
    const QString folder = NearestExistingFolder(path);
    if (folder.isEmpty())
        return {};
    QString best;
    for (const MountEntry &entry : ReadMounts())
        if (UnderMountPoint(folder, entry.mountPoint) && entry.mountPoint.size() >= best.size())
            best = entry.mountPoint;
    if (best.isEmpty())
        return {};
    return best == QLatin1String("/") ? best : best + QLatin1Char('/');
}

DriveType SystemDrives::TypeOf(const QString &driveRoot) {
    if (driveRoot.isEmpty())
        return DriveType::NoRootDir;
    // The root must be a mount point itself; a plain folder below one gives NoRootDir.
    const std::optional<MountEntry> entry = FindMount(MountPointOfRoot(driveRoot));
    if (!entry)
        return DriveType::NoRootDir;
    return TypeOfFileSystem(entry->fsType, entry->device);
}

std::int64_t SystemDrives::FreeBytes(const QString &driveRoot) {
    const auto facts = QueryFileSystem(driveRoot);
    if (!facts)
        return -1;
    // f_bavail leaves out blocks reserved for root, and counts in units of f_frsize: 1000 blocks
    // of 4096 give 4096000 bytes. Both are widened before the product is formed.
    return static_cast<std::int64_t>(facts->f_bavail) * static_cast<std::int64_t>(facts->f_frsize);
}

std::int64_t SystemDrives::TotalBytes(const QString &driveRoot) {
    const auto facts = QueryFileSystem(driveRoot);
    if (!facts)
        return -1;
    // f_blocks includes the reserved blocks, so total minus free can be more than the files use.
    return static_cast<std::int64_t>(facts->f_blocks) * static_cast<std::int64_t>(facts->f_frsize);
}

} // namespace zanto
