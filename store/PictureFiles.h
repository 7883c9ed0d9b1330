#pragma once
// Picked pictures copied into a project's picture folder. Each copy runs on a worker thread while
// the caller's progress routine is called, so the caller can keep its window answering and offer a
// way to stop; the copy itself replaces a file of the same name whole (written beside it first).
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zanto {

enum class PictureCopyOutcome {
    Copied,       // copied into the picture folder, replacing a file of its name
    AlreadyThere, // lies in the picture folder itself: nothing copied
    BadName,      // its file name cannot stand in the sequence file: not copied
    Failed,       // the copy failed: the picture folder keeps what it held
    NotReached,   // the copying was stopped before this picture
};

struct PickedPicture {
    QString source; // the picked file's full path
    QString name;   // its file name with extension, without folder
    PictureCopyOutcome outcome = PictureCopyOutcome::NotReached;

    // Whether the picture now lies whole in the picture folder, so a sequence can name it.
    bool InPictureFolder() const {
        return outcome == PictureCopyOutcome::Copied || outcome == PictureCopyOutcome::AlreadyThere;
    }
};

// Asked before each picture is copied and again and again while its copy runs, with the picture's
// position in the pick and its file name. Returning false stops the copying: a copy under way is
// finished (it is whole, or it failed and left nothing), the pictures after it are not reached.
using PictureCopyProgress = std::function<bool(qsizetype position, const QString &name)>;

// Copies the picked files, in order, into `pictureFolder`. A file that already lies in that folder
// (the same folder on disk) is not copied; a file whose name IsValidPictureName refuses is not
// copied. Never throws for a file that cannot be copied: its outcome says so.
std::vector<PickedPicture> CopyPicturesInto(const QString &pictureFolder, const QStringList &sources,
                                            const PictureCopyProgress &progress = {});

} // namespace zanto
