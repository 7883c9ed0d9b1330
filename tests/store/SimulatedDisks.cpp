/*
 * Plays drives and disks with real folders: the files of a disk lie under the drive's root while
 * it is in and in a numbered folder of the store while it is out. Insert and Eject move the files
 * and keep the drive table and the disk list pointing at one another, and HomeOf reads the current
 * place from that. Roots need their trailing separator, because paths are joined by plain
 * concatenation. Space is measured from the folder at each question, so writes need no
 * bookkeeping.
 */
#include "SimulatedDisks.h"

#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace zanto::test {

namespace {

// The bytes of the files under a folder, each file once however many names it has.
std::int64_t BytesUnder(const QString &folder) {
    std::int64_t bytes = 0;
    std::set<ino_t> seen;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat st;
        // lstat does not follow a symbolic link, so a link adds nothing. The inode alone tells
        // files apart, which holds while the folder lies on one file system: 100 bytes under two
        // hard links count as 100.
        if (::lstat(QFile::encodeName(it.next()).constData(), &st) == 0 && seen.insert(st.st_ino).second)
            bytes += S_ISREG(st.st_mode) ? st.st_size : 0;
    }
    return bytes;
}

// Moves every entry of one folder into another (both on one file system).
void MoveContent(const QString &from, const QString &to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString &name :
         source.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        EXPECT_TRUE(QDir().rename(from + name, to + name)) << name.toStdString();
}

} // namespace

SimulatedDisks::SimulatedDisks(QString storeFolder) : store_(std::move(storeFolder)) {}

void SimulatedDisks::AddDrive(const QString &root, DriveType type, std::int64_t capacity) {
    MakeFolder(root);
    const int disk = AddDisk(capacity);
    // The drive is entered as empty first, so that the Eject inside Insert finds nothing to move.
    drives_[root] = {type, -1};
    Insert(root, disk);
}

void SimulatedDisks::AddRemovableDrive(const QString &root) {
    MakeFolder(root);
    drives_[root] = {DriveType::Removable, -1};
}

int SimulatedDisks::AddDisk(std::int64_t capacity) {
    disks_.push_back({capacity, QString()});
    const int disk = static_cast<int>(disks_.size()) - 1;
    MakeFolder(HomeOf(disk));
    return disk;
}

void SimulatedDisks::Insert(const QString &root, int disk) {
    Eject(root);
    // HomeOf has to be asked before the disk is marked as in the drive; afterwards it would name
    // the root itself.
    MoveContent(HomeOf(disk), root);
    drives_[root].disk = disk;
    disks_[static_cast<std::size_t>(disk)].drive = root;
}

void SimulatedDisks::Eject(const QString &root) {
    Drive &drive = drives_[root];
    if (drive.disk < 0)
        return;
    const int disk = drive.disk;
    // Cleared before the move, so that HomeOf below gives the store folder and not the root being
    // emptied.
    disks_[static_cast<std::size_t>(disk)].drive.clear();
    drive.disk = -1;
    MoveContent(root, HomeOf(disk));
}

QStringList SimulatedDisks::FilesOn(int disk) const {
    const QString home = HomeOf(disk);
    QStringList files;
    QDirIterator it(home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        files << info.filePath().mid(home.size()) + QLatin1Char('=') + QString::number(info.size());
    }
    files.sort();
    return files;
}

void SimulatedDisks::WriteOnDisk(int disk, const QString &relativePath, const QByteArray &bytes) {
    WriteBytes(HomeOf(disk) + relativePath, bytes);
}

QString SimulatedDisks::HomeOf(int disk) const {
    const QString &drive = disks_[static_cast<std::size_t>(disk)].drive;
    return drive.isEmpty() ? store_ + QStringLiteral("disk%1/").arg(disk) : drive;
}

QString SimulatedDisks::DriveRoot(const QString &path) {
    QString folder = QDir::cleanPath(path);
    // With the separator back, a root matches itself, and "/t/ab" does not fall under a root
    // "/t/a/". Where roots are nested the longest wins.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QString best;
    for (const auto &[root, drive] : drives_)
        if (folder.startsWith(root) && root.size() > best.size())
            best = root;
    return best;
}

DriveType SimulatedDisks::TypeOf(const QString &driveRoot) {
    const auto it = drives_.find(driveRoot);
    return it == drives_.end() ? DriveType::NoRootDir : it->second.type;
}

std::int64_t SimulatedDisks::FreeBytes(const QString &driveRoot) {
    const std::int64_t total = TotalBytes(driveRoot);
    return total < 0 ? -1 : total - BytesUnder(driveRoot);
}

std::int64_t SimulatedDisks::TotalBytes(const QString &driveRoot) {
    const auto it = drives_.find(driveRoot);
    if (it == drives_.end() || it->second.disk < 0)
        return -1;
    return disks_[static_cast<std::size_t>(it->second.disk)].capacity;
}

} // namespace zanto::test
