#include "PictureFiles.h"

#include "FileSystem.h"
#include "SequenceFile.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <future>

namespace zanto {

namespace {

constexpr std::chrono::milliseconds ProgressInterval(25);

// The folder as the file system knows it: links and "." or ".." resolved where it exists.
QString FolderIdentity(const QString &folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

std::vector<PickedPicture> CopyPicturesInto(const QString &pictureFolder, const QStringList &sources,
                                            const PictureCopyProgress &progress) {
    const auto goOn = [&progress](qsizetype position, const QString &name) {
        return !progress || progress(position, name);
    };
    const QString target = WithTrailingSeparator(pictureFolder);
    const QString targetIdentity = FolderIdentity(target);

    std::vector<PickedPicture> picked;
    picked.reserve(static_cast<size_t>(sources.size()));
    for (const QString &source : sources)
        picked.push_back({source, QFileInfo(source).fileName(), PictureCopyOutcome::NotReached});

    for (qsizetype position = 0; position < sources.size(); ++position) {
        PickedPicture &picture = picked[static_cast<size_t>(position)];
        if (!goOn(position, picture.name))
            break;
        if (!IsValidPictureName(picture.name)) {
            picture.outcome = PictureCopyOutcome::BadName;
            continue;
        }
        if (FolderIdentity(QFileInfo(picture.source).absolutePath()) == targetIdentity) {
            picture.outcome = PictureCopyOutcome::AlreadyThere;
            continue;
        }
        std::future<bool> copy =
            std::async(std::launch::async, CopyFileReplace, picture.source, target + picture.name);
        bool stopped = false;
        while (copy.wait_for(ProgressInterval) != std::future_status::ready)
            stopped = !goOn(position, picture.name) || stopped;
        picture.outcome = copy.get() ? PictureCopyOutcome::Copied : PictureCopyOutcome::Failed;
        if (stopped)
            break;
    }
    return picked;
}

} // namespace zanto
