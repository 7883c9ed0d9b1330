#include "Folders.h"

#include "FileSystem.h"
#include "WizError.h"

namespace zanto {

namespace {

// The folder part of a path without its trailing separator ("/" for a folder at the root).
QString FolderPart(const QString &path) {
    const qsizetype at = path.lastIndexOf(QLatin1Char('/'));
    if (at < 0)
        return {};
    return at == 0 ? QStringLiteral("/") : path.left(at);
}

} // namespace

void ForceDirectories(const QString &path) {
    if (path.isEmpty())
        throw WizError(QStringLiteral("Unable to create directory"));
    QString folder = path;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (folder.size() < 3 || DirectoryExists(folder))
        return;
    const QString parent = FolderPart(folder);
    if (parent == folder)
        return;
    // A relative path has nothing above its first name to make.
    if (!parent.isEmpty())
        ForceDirectories(parent);
    CreateFolder(folder);
}

void DeleteFilesByMask(const QString &folder, const QString &mask, const std::function<void()> &afterEach) {
    // The separator is made sure of, so a folder given without one never reaches its neighbours.
    const QString base = WithTrailingSeparator(folder);
    for (const FoundEntry &entry : FindFiles(base, mask, FileAttrAnyFile)) {
        DeleteFile(base + entry.name);
        if (afterEach)
            afterEach();
    }
}

} // namespace zanto
