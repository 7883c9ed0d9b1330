#include "PictureFiles.h"

#include "FileSystem.h"
#include "PictureChild.h"
#include "PictureConversion.h"
#include "ReadOnlyFile.h"
#include "SequenceFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>

namespace zanto {

namespace {

constexpr std::chrono::milliseconds ProgressInterval(25);
// More workers than this gain nothing on a disk and hold many large pictures in memory.
constexpr int MaxConversionWorkers = 4;
// Numbered names tried for one converted picture before it counts as failed.
constexpr int MaxNameNumber = 9999;

// The folder as the file system knows it: links and "." or ".." resolved where it exists.
QString FolderIdentity(const QString &folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The files of the picture folder by their names in lower case, as a sequence compares them.
class FolderNames {
public:
    explicit FolderNames(const QString &folder) {
        for (const FoundEntry &entry :
             FindFiles(folder, QStringLiteral("*"), FileAttrHidden | FileAttrDirectory))
            Add(entry.name);
    }
    void Add(const QString &name) { names_.insert(name.toLower(), name); }
    // The name of the file that stands for `name`, in its own letter case; empty when none.
    QString Find(const QString &name) const { return names_.value(name.toLower()); }

private:
    QHash<QString, QString> names_;
};

// Whether the folder (or the project folder that holds it) is a symbolic link: a link is never
// written through.
bool IsLinkedFolder(const QString &folder) {
    const auto isLink = [](const QString &path) {
        const unsigned attrs = FileAttributes(path);
        return attrs != 0xFFFFFFFFu && (attrs & FileAttrSymLink) != 0;
    };
    const QString picture = QDir::cleanPath(folder);
    return isLink(picture) || isLink(QFileInfo(picture).path());
}

// A pipe, a device, a folder or an empty file is no picture: turned away before anything is opened.
// A missing file is left to the copy, which fails.
bool IsNoPicture(const QString &path) {
    const unsigned attrs = FileAttributes(path);
    if (attrs == 0xFFFFFFFFu)
        return false;
    return (attrs & (FileAttrDevice | FileAttrDirectory)) != 0 || FileSize(path) == 0;
}

bool HoldsExactly(const QString &path, const QByteArray &bytes) {
    if (FileSize(path) != bytes.size())
        return false;
    const std::optional<QByteArray> held = ReadRegularFile(path, bytes.size());
    return held && *held == bytes;
}

// Gives a stored picture its name in the picture folder and writes it there with `write` (given
// the full path), unless the folder already holds exactly those bytes under the name.
template <typename Write>
void PlaceStored(PickedPicture &picture, const StoredPicture &stored, const QString &target,
                 FolderNames &folderNames, Write write) {
    for (int number = 1; number <= MaxNameNumber; ++number) {
        const QString name = NumberedPictureName(stored.name, number);
        if (!IsValidPictureName(name)) {
            picture.outcome = PictureCopyOutcome::BadName;
            return;
        }
        const QString existing = folderNames.Find(name);
        if (!existing.isEmpty()) {
            if (!HoldsExactly(target + existing, stored.bytes))
                continue;
            picture.name = existing;
            picture.renamed = number > 1;
            picture.outcome = PictureCopyOutcome::Stored;
            return;
        }
        if (!write(target + name)) {
            picture.outcome = PictureCopyOutcome::Failed;
            return;
        }
        folderNames.Add(name);
        picture.name = name;
        picture.renamed = number > 1;
        picture.outcome = PictureCopyOutcome::Stored;
        return;
    }
    picture.outcome = PictureCopyOutcome::Failed;
}

} // namespace

std::vector<PickedPicture> CopyPicturesInto(const QString &pictureFolder, const QStringList &sources,
                                            const PictureCopyProgress &progress, int workers) {
    const auto goOn = [&progress](qsizetype position, const QString &name) {
        return !progress || progress(position, name);
    };
    const QString target = WithTrailingSeparator(pictureFolder);
    const QString targetIdentity = FolderIdentity(target);
    if (workers <= 0)
        workers = std::clamp(QThread::idealThreadCount(), 1, MaxConversionWorkers);

    std::vector<PickedPicture> picked;
    picked.reserve(static_cast<size_t>(sources.size()));
    const bool linked = IsLinkedFolder(target);
    for (const QString &source : sources)
        picked.push_back({source, QFileInfo(source).fileName(),
                          linked ? PictureCopyOutcome::LinkedFolder : PictureCopyOutcome::NotReached});
    if (linked)
        return picked;
    FolderNames folderNames(target);
    // What each picture is, from its content: a bitmap under a bitmap's name is copied, any other
    // picture converted, anything else turned away.
    std::vector<std::optional<PictureFormat>> formats(picked.size());
    const auto copiedAsItIs = [&](qsizetype position) {
        const auto at = static_cast<size_t>(position);
        return formats[at] == PictureFormat::Bitmap && IsBitmapFileName(picked[at].name);
    };

    // Conversions run ahead of the picture being written, at most `workers` of them at a time; a
    // stop ends the ones under way at their next read.
    DecodeStop conversionStop;
    std::vector<std::future<std::optional<StoredPicture>>> conversions(picked.size());
    qsizetype launched = 0;
    const auto launchUpTo = [&](qsizetype end) {
        for (end = std::min<qsizetype>(end, sources.size()); launched < end; ++launched) {
            const auto at = static_cast<size_t>(launched);
            if (IsNoPicture(sources[launched])) {
                picked[at].failure = DecodeFailure::NotAPicture;
                continue;
            }
            formats[at] = FormatOfFile(sources[launched], picked[at].failure);
            if (formats[at] && !copiedAsItIs(launched))
                conversions[at] = std::async(std::launch::async, [&, at, format = *formats[at]] {
                    return StorePictureApart(sources[qsizetype(at)], format, conversionStop,
                                             &picked[at].failure);
                });
        }
    };
    bool stopped = false;
    // Waits for a worker's result while the progress routine runs; a stop ends the conversions, and
    // is passed on to `cancel` when the work can be cut short.
    const auto await = [&](auto &future, qsizetype position, const QString &name,
                           std::atomic<bool> *cancel = nullptr) {
        while (future.wait_for(ProgressInterval) != std::future_status::ready) {
            stopped = !goOn(position, name) || stopped;
            if (stopped) {
                conversionStop.Stop();
                if (cancel != nullptr)
                    cancel->store(true);
            }
        }
        return future.get();
    };

    for (qsizetype position = 0; position < sources.size() && !stopped; ++position) {
        PickedPicture &picture = picked[static_cast<size_t>(position)];
        if (!goOn(position, picture.name))
            break;
        launchUpTo(position + workers);
        auto &conversion = conversions[static_cast<size_t>(position)];
        // A missing bitmap is left to its copy, which fails.
        const bool missingBitmap =
            IsBitmapFileName(picture.name) && FileAttributes(picture.source) == 0xFFFFFFFFu;
        if (!conversion.valid() && !copiedAsItIs(position) && !missingBitmap) {
            picture.outcome = PictureCopyOutcome::Unreadable;
            continue;
        }
        if (conversion.valid()) {
            const std::optional<StoredPicture> stored = await(conversion, position, picture.name);
            if (!stored) {
                picture.outcome = stopped ? PictureCopyOutcome::NotReached : PictureCopyOutcome::Unreadable;
                continue;
            }
            launchUpTo(position + workers + 1); // the workers go on while this one is written
            PlaceStored(picture, *stored, target, folderNames, [&](const QString &path) {
                std::future<bool> write =
                    std::async(std::launch::async, WriteFileAtomically, path, stored->bytes);
                return await(write, position, picture.name);
            });
            continue;
        }
        if (!IsValidPictureName(picture.name)) {
            picture.outcome = PictureCopyOutcome::BadName;
            continue;
        }
        if (FolderIdentity(QFileInfo(picture.source).absolutePath()) == targetIdentity) {
            picture.outcome = PictureCopyOutcome::AlreadyThere;
            continue;
        }
        std::atomic<bool> cancel{false};
        std::future<bool> copy = std::async(std::launch::async, [&picture, &target, &cancel] {
            return CopyFileReplace(picture.source, target + picture.name, &cancel);
        });
        const bool copied = await(copy, position, picture.name, &cancel);
        picture.outcome = copied    ? PictureCopyOutcome::Copied
                          : stopped ? PictureCopyOutcome::NotReached
                                    : PictureCopyOutcome::Failed;
        if (picture.outcome == PictureCopyOutcome::Copied)
            folderNames.Add(picture.name);
    }
    // Conversions that ran ahead of the end are stopped and end here; what they made is dropped.
    conversionStop.Stop();
    for (auto &conversion : conversions) {
        if (conversion.valid())
            conversion.wait();
    }
    return picked;
}

} // namespace zanto
