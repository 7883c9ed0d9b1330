#pragma once
// Picked pictures copied into a project's picture folder. A bitmap is copied as it is; any other
// picture is kept compressed (see PictureConversion.h): a JPEG that fits as it is, any other as a
// JPEG or PNG file named after it. Copies and conversions
// run on worker threads while the caller's progress routine is called, so the caller can keep its
// window answering and offer a way to stop; every file is written beside its place and renamed into
// it, so none is ever left half written.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zanto {

enum class PictureCopyOutcome {
    Copied,       // a bitmap copied into the picture folder, replacing a file of its name
    Stored,       // kept as `name` in the picture folder: a JPEG as it is, or converted
    AlreadyThere, // a bitmap that lies in the picture folder itself: nothing copied
    BadName,      // its file name cannot stand in the sequence file: not copied
    Unreadable,   // not a picture this program can read (a pipe, a device, an empty file...): nothing written
    Failed,       // the copy or the writing failed: the picture folder keeps what it held
    NotReached,   // the copying was stopped before this picture, or cut its copy short: nothing written
};

struct PickedPicture {
    QString source; // the picked file's full path
    QString name;   // its file name in the picture folder, with extension, without folder
    PictureCopyOutcome outcome = PictureCopyOutcome::NotReached;
    // Stored under a numbered name ("beach-2.JPG") because its first name was taken.
    bool renamed = false;

    // Whether the picture now lies whole in the picture folder, so a sequence can name it.
    bool InPictureFolder() const {
        return outcome == PictureCopyOutcome::Copied || outcome == PictureCopyOutcome::Stored ||
               outcome == PictureCopyOutcome::AlreadyThere;
    }
};

// Asked before each picture is copied and again and again while its copy runs, with the picture's
// position in the pick and its file name. Returning false stops the copying: a bitmap copy under way
// is cut short and leaves nothing, a conversion under way is finished (it is whole, or it failed and
// left nothing), and the pictures after it are not reached.
using PictureCopyProgress = std::function<bool(qsizetype position, const QString &name)>;

// Copies the picked files, in order, into `pictureFolder`. A bitmap that is no regular file with
// content (a pipe, a device, an empty file) is not copied; one that already lies in that folder
// (the same folder on disk) is not copied; a file whose name IsValidPictureName refuses is not
// copied. Every other picture is made into the file it is kept as (StorePictureFile), several at once
// on `workers` threads (0: one for each processor core): a JPEG that fits under its own name, any
// other named after its file with ".JPG" or ".PNG". That name is numbered ("beach-2.JPG") when the
// folder holds a file of that name (in any letter case) with other content, one written earlier in
// the same pick included: a picture stored again from the same unchanged file comes out byte for
// byte the same, so it keeps its earlier file, while no other picture is ever replaced.
// Never throws for a file that cannot be copied: its outcome says so.
std::vector<PickedPicture> CopyPicturesInto(const QString &pictureFolder, const QStringList &sources,
                                            const PictureCopyProgress &progress = {}, int workers = 0);

} // namespace zanto
