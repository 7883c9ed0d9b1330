#pragma once
// What the target folder page lists: the mounted volumes and the subfolders of a folder.
#include <QString>
#include <QStringList>
#include <vector>

namespace zanto {

struct Volume {
    QString root; // mount point, ending with the separator
    QString name; // how the system names it; may be empty
};

// The mounted volumes that hold files, in the system's order.
std::vector<Volume> MountedVolumes();
// The mount point holding `folder`, ending with the separator ("/" when none is known).
QString VolumeRootOf(const QString &folder);
// True when the folder exists and its entries can be read.
bool CanOpenFolder(const QString &folder);
// The names of the folder's subfolders (hidden ones left out), sorted without regard to letter case.
QStringList ListSubfolders(const QString &folder);

} // namespace zanto
