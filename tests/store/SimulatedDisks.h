#pragma once
// A drive table whose drives are real folders of a test, so files really get written: a drive
// reports a capacity, and its free space is the capacity less the bytes of the files under its root.
// A drive of removable disks can have its disk taken out and another put in at any time, from
// inside a question box too; a disk that is out keeps its files in a folder of its own.
#include "Drives.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <vector>

namespace zanto::test {

class SimulatedDisks : public DriveTable {
public:
    // `storeFolder` (ending with the separator) keeps the files of the disks that are out.
    explicit SimulatedDisks(QString storeFolder);

    // A drive of the given type, always holding one disk of `capacity` bytes.
    void AddDrive(const QString &root, DriveType type, std::int64_t capacity);
    // A removable drive, empty until a disk is inserted.
    void AddRemovableDrive(const QString &root);
    // A new disk, not in any drive; returns its number.
    int AddDisk(std::int64_t capacity);
    // Takes out the disk in the drive, if any, and puts `disk` in.
    void Insert(const QString &root, int disk);
    void Eject(const QString &root);
    // Files of a disk, wherever it is, as "relative/path=size", sorted.
    QStringList FilesOn(int disk) const;
    // Writes a file onto a disk, wherever it is.
    void WriteOnDisk(int disk, const QString &relativePath, const QByteArray &bytes);

    QString DriveRoot(const QString &path) override;
    DriveType TypeOf(const QString &driveRoot) override;
    std::int64_t FreeBytes(const QString &driveRoot) override;
    std::int64_t TotalBytes(const QString &driveRoot) override;

private:
    struct Drive {
        DriveType type = DriveType::Fixed;
        int disk = -1; // the disk in it, -1 when empty
    };
    struct Disk {
        std::int64_t capacity = 0;
        QString drive; // root of the drive it is in; empty when out
    };
    QString HomeOf(int disk) const; // where its files are now

    QString store_;
    std::map<QString, Drive> drives_;
    std::vector<Disk> disks_;
};

} // namespace zanto::test
