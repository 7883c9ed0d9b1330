#pragma once
// Drive facts for a path: the mount point that holds it, its type, free and total bytes.
// DriveTable is the service, handed to whoever needs it; tests use a simulated table.
#include <QString>
#include <cstdint>

namespace zanto {

enum class DriveType { Unknown, NoRootDir, Removable, Fixed, Remote, CdRom, RamDisk };

class DriveTable {
public:
    virtual ~DriveTable() = default;
    // The mount point holding the path (nearest existing folder), with a trailing separator;
    // empty when none.
    virtual QString DriveRoot(const QString &path) = 0;
    virtual DriveType TypeOf(const QString &driveRoot) = 0;
    virtual std::int64_t FreeBytes(const QString &driveRoot) = 0;  // -1 when unknown
    virtual std::int64_t TotalBytes(const QString &driveRoot) = 0; // -1 when unknown
};

// The real table: /proc/self/mountinfo, sysfs and statvfs.
class SystemDrives : public DriveTable {
public:
    QString DriveRoot(const QString &path) override;
    DriveType TypeOf(const QString &driveRoot) override;
    std::int64_t FreeBytes(const QString &driveRoot) override;
    std::int64_t TotalBytes(const QString &driveRoot) override;
};

} // namespace zanto
