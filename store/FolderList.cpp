/*
 * Answers questions about volumes and folders afresh from Qt on each call, with volume roots
 * brought to one form by WithTrailingSeparator so that they can be compared.
 */
#include "FolderList.h"

#include "FileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace zanto {

std::vector<Volume> MountedVolumes() {
    std::vector<Volume> volumes;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        // Pseudo file systems such as proc report a size of 0 and are dropped here.
        if (!volume.isValid() || !volume.isReady() || volume.bytesTotal() <= 0)
            continue;
        volumes.push_back({WithTrailingSeparator(volume.rootPath()), volume.displayName()});
    }
    return volumes;
}

QString VolumeRootOf(const QString &folder) {
    const QStorageInfo volume(folder);
    return volume.isValid() ? WithTrailingSeparator(volume.rootPath()) : QStringLiteral("/");
}

bool CanOpenFolder(const QString &folder) {
    const QFileInfo info(folder);
    // On Unix, listing a folder needs read permission and reaching its entries needs execute
    // permission.
    return info.isDir() && info.isReadable() && info.isExecutable();
}

QStringList ListSubfolders(const QString &folder) {
    QDir dir(folder);
    return dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

} // namespace zanto
