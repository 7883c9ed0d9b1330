#pragma once
// Picked pictures copied into a project's picture folder. What a picture is, is decided once, from
// its content, as it is picked: a bitmap under a bitmap's name is copied as it is; any other picture
// is kept compressed (see PictureConversion.h), decoded in a child process (PictureChild.h): a JPEG
// that fits as it is, any other as a JPEG or PNG file named after it. Copies and conversions
// run on worker threads while the caller's progress routine is called, so the caller can keep its
// window answering and offer a way to stop; every file is written beside its place and renamed into
// it, so none is ever left half written.
#include "PictureBudget.h"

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
    LinkedFolder, // the picture folder is a symbolic link: nothing is written through it
    Failed,       // the copy or the writing failed: the picture folder keeps what it held
    NotReached,   // the copying was stopped before this picture, or cut its copy short: nothing written
};

struct PickedPicture {
    QString source; // the picked file's full path
    QString name;   // its file name in the picture folder, with extension, without folder
    PictureCopyOutcome outcome = PictureCopyOutcome::NotReached;
    // Stored under a numbered name ("beach-2.JPG") because its first name was taken.
    bool renamed = false;
    // Why an unreadable picture could not be read.
    DecodeFailure failure = DecodeFailure::None;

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

// Copies the picked files, in order, into `pictureFolder`. When that folder is a symbolic link,
// nothing is copied and every picture's outcome is LinkedFolder. A file that is no regular file
// with content (a pipe, a device, an empty file) or no picture of a kind this program reads is not
// copied; a bitmap under a bitmap's name is copied as it is, but not when it already lies in that
// folder (the same folder on disk); a file whose name IsValidPictureName refuses is not copied.
// Every other picture is made into the file it is kept as (StorePictureApart), several at once on
// `workers` threads (0: one for each processor core, at most four): a JPEG that fits under its own name, any
// other named after its file with ".JPG" or ".PNG". That name is numbered ("beach-2.JPG") when the
// folder holds a file of that name (in any letter case) with other content, one written earlier in
// the same pick included: a picture stored again from the same unchanged file comes out byte for
// byte the same, so it keeps its earlier file, while no other picture is ever replaced.
// Never throws for a file that cannot be copied: its outcome says so.
std::vector<PickedPicture> CopyPicturesInto(const QString &pictureFolder, const QStringList &sources,
                                            const PictureCopyProgress &progress = {}, int workers = 0);

} // namespace zanto
