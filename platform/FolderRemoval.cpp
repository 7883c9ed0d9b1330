/*
 * Empties and removes a two-level folder by working from open descriptors, not from full paths.
 * RemoveProjectFolder opens the parent, then the project folder from it, then the picture folder
 * from that; files go first, the two folders last, innermost first. The QString paths passed along
 * serve only the fault seam, while the system calls take a descriptor and a bare name. Refused
 * file deletions are not reported themselves: they show up when the folder holding them turns out
 * not to be empty.
 */
#include "FolderRemoval.h"

#include "Descriptor.h"
#include "FileSystem.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zanto {

namespace {

int OpenFolderAt(int at, const QByteArray &name) {
    // Gives -1 when the name is a link or not a folder, which callers take as "do not enter".
    return ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Collects all names before the caller deletes anything, so deletions cannot disturb the reading.
// A folder that cannot be read gives an empty list.
std::vector<QByteArray> NamesIn(int folder) {
    std::vector<QByteArray> names;
    // closedir closes the descriptor it was given, so a duplicate is handed over and the caller's
    // stays open. Both share one read position, so a second listing through the same descriptor
    // would start at the end.
    const int own = ::dup(folder);
    if (own < 0)
        return names;
    DIR *dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Deletes the files (and links) of an open folder; folders and `skip` stay.
void DeleteFilesIn(int folder, const QString &folderPath, const QByteArray &skip,
                   const std::function<void()> &afterStep) {
    for (const QByteArray &name : NamesIn(folder)) {
        struct stat st;
        if (name == skip || ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISDIR(st.st_mode))
            continue;
        // A link's own mode says nothing about its target, so links are never held back as
        // read-only.
        const bool readOnly = !S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
        if (!readOnly && !FileFaultInjected(FileOp::Delete, folderPath + QFile::decodeName(name)))
            ::unlinkat(folder, name.constData(), 0);
        afterStep();
    }
}

// Removes an empty folder, or a link as a link, from an open folder.
int RemoveEntry(int folder, const QByteArray &name, const QString &path) {
    struct stat st;
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return RemoveFolderErrorCode(errno);
    if (!S_ISLNK(st.st_mode) && !S_ISDIR(st.st_mode))
        return 267;
    if (FileFaultInjected(FileOp::RemoveFolder, path))
        return 5;
    // Without AT_REMOVEDIR unlinkat refuses a folder, and with it a link.
    if (::unlinkat(folder, name.constData(), S_ISLNK(st.st_mode) ? 0 : AT_REMOVEDIR) == 0)
        return 0;
    return RemoveFolderErrorCode(errno);
}

} // namespace

int RemoveProjectFolder(const QString &projectFolder, const QString &pictureName,
                        const std::function<void()> &afterStep) {
    QString project = projectFolder;
    while (project.size() > 1 && project.endsWith(QLatin1Char('/')))
        project.chop(1);
    // "/a/b//" has become "/a/b" here: the slash is at 2, the parent is "/a" and the name "b".
    const qsizetype slash = project.lastIndexOf(QLatin1Char('/'));
    const QString parentPath = slash < 0    ? QStringLiteral(".")
                               : slash == 0 ? QStringLiteral("/")
                                            : project.left(slash);
    const QByteArray name = QFile::encodeName(project.mid(slash + 1));
    const QByteArray picture = QFile::encodeName(pictureName);
    const QString projectPath = project + QLatin1Char('/');
    const QString picturePath = projectPath + pictureName + QLatin1Char('/');

    const Descriptor parent(
        ::open(QFile::encodeName(parentPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const Descriptor folder(parent.Get() < 0 ? -1 : OpenFolderAt(parent.Get(), name));
    if (folder.Get() < 0) {
        struct stat st;
        const bool isLink = parent.Get() >= 0 &&
                            ::fstatat(parent.Get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                            S_ISLNK(st.st_mode);
        afterStep();
        if (!isLink) // no project folder: its picture folder cannot be removed
            return parent.Get() >= 0 &&
                           ::fstatat(parent.Get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
                       ? 2
                       : 3;
        // A linked project folder: the link goes, nothing behind it is touched.
        afterStep();
        const int code = RemoveEntry(parent.Get(), name, projectPath);
        afterStep();
        return code;
    }

    {
        // A linked picture folder fails to open, so its target's files stay; RemoveEntry later
        // takes the link itself.
        const Descriptor pictures(OpenFolderAt(folder.Get(), picture));
        if (pictures.Get() >= 0)
            DeleteFilesIn(pictures.Get(), picturePath, {}, afterStep);
    }
    // The picture name is skipped because, as a link, it would otherwise be deleted here as a
    // file.
    DeleteFilesIn(folder.Get(), projectPath, picture, afterStep);
    afterStep();
    // A project whose picture folder is gone is still removed: it would otherwise stay listed for ever.
    int code = RemoveEntry(folder.Get(), picture, picturePath);
    // A read-only picture left behind gives 145 here, and the project folder stays.
    if (code != 0 && code != 2)
        return code;
    afterStep();
    code = RemoveEntry(parent.Get(), name, projectPath);
    if (code == 0)
        afterStep();
    return code;
}

} // namespace zanto
