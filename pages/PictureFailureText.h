#pragma once
// Why a picture could not be read, in the words of the message catalogue (section "COMMON"): the
// pick report and the order page name the cause, not only that it failed.
#include "PictureBudget.h"

#include <QString>

namespace zanto {

// The catalogue's text for the cause (over the budget, too slow, damaged, not a picture); a missing
// key gives an empty text.
QString PictureFailureText(const QString &catalogPath, DecodeFailure failure);
// The error that the file `path` cannot be loaded, and why ("Cannot load the picture ...").
QString CantLoadPictureText(const QString &catalogPath, const QString &path, DecodeFailure failure);
// The text naming a picture folder that is a symbolic link, so that nothing is put into it.
QString LinkedPictureFolderText(const QString &catalogPath, const QString &folder);

} // namespace zanto
