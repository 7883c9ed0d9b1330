#pragma once
// Drive facts for a path: the mount point that holds it, its type, free and total bytes.
// DriveTable is the service; tests install a simulated table (SimulatedDrives).
#include <QString>
#include <cstdint>
#include <map>
#include <memory>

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

DriveTable &CurrentDrives();
std::unique_ptr<DriveTable> InstallDrives(std::unique_ptr<DriveTable> drives);

// The real table: /proc/self/mountinfo, sysfs and statvfs.
class SystemDrives : public DriveTable {
public:
    QString DriveRoot(const QString &path) override;
    DriveType TypeOf(const QString &driveRoot) override;
    std::int64_t FreeBytes(const QString &driveRoot) override;
    std::int64_t TotalBytes(const QString &driveRoot) override;
};

// A table of made-up drives by root folder; a path belongs to the longest root that prefixes it.
// A disk can be swapped by changing its entry.
class SimulatedDrives : public DriveTable {
public:
    struct Drive {
        DriveType type = DriveType::Fixed;
        std::int64_t total = -1;
        std::int64_t free = -1;
    };
    std::map<QString, Drive> drives; // root (with trailing separator) -> drive

    QString DriveRoot(const QString &path) override;
    DriveType TypeOf(const QString &driveRoot) override;
    std::int64_t FreeBytes(const QString &driveRoot) override;
    std::int64_t TotalBytes(const QString &driveRoot) override;
};

} // namespace zanto
