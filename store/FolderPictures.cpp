/*
 * Turns a picked list of files and folders into one flat file list by a depth-first walk. A single
 * Walk serves the whole list, so the count limit and the cut flag hold across all paths. Once Take
 * sets the flag, the recursion and the outer loop both unwind.
 */
#include "FolderPictures.h"

#include "FileSystem.h"

#include <QDir>

namespace zanto {

namespace {

struct Walk {
    const QStringList &patterns;
    int maxCount;
    PickedFiles picked;

    bool Full() const { return picked.files.size() >= maxCount; }

    // The flag is set by the first file beyond the limit, not by reaching it: with maxCount 2, a
    // second file leaves cut false and a third sets it.
    void Take(const QString &file) {
        if (Full()) {
            picked.cut = true;
            return;
        }
        picked.files.append(file);
    }

    bool IsPicture(const QString &name) const {
        for (const QString &pattern : patterns)
            if (MatchesMask(name, pattern))
                return true;
        return false;
    }

    void Folder(const QString &folder, int depthLeft) {
        // Held back until the folder's own pictures are taken, so those come first.
        QStringList subfolders;
        // Sorted by name; hidden entries are not found.
        for (const FoundEntry &entry : FindFiles(folder, QStringLiteral("*"), FileAttrDirectory)) {
            if (entry.attrs & (FileAttrSymLink | FileAttrDevice))
                continue;
            const QString path = folder + QLatin1Char('/') + entry.name;
            if (entry.attrs & FileAttrDirectory)
                subfolders.append(path);
            else if (IsPicture(entry.name))
                Take(path);
            if (picked.cut)
                return;
        }
        // At 0 the folder's own pictures are already in; only its subfolders are left out.
        if (depthLeft <= 0)
            return;
        for (const QString &subfolder : subfolders) {
            Folder(subfolder, depthLeft - 1);
            if (picked.cut)
                return;
        }
    }
};

} // namespace

PickedFiles ExpandPickedFolders(const QStringList &paths, const QStringList &patterns, int maxDepth,
                                int maxCount) {
    Walk walk{patterns, maxCount, {}};
    for (const QString &path : paths) {
        if (walk.picked.cut)
            break;
        // A folder the user named is taken even through a link; none below it is followed.
        if (DirectoryExists(path))
            walk.Folder(QDir::cleanPath(path), maxDepth);
        else
            walk.Take(path);
    }
    return walk.picked;
}

} // namespace zanto
