#pragma once
// Pictures that the user picks, decoded at arm's length: each decoding runs in a child process, the
// program's own executable started again in a hidden mode, whose address space is limited to one
// decoding budget and which is killed at its time limit or as soon as it is no longer wanted. A
// child that dies leaves an unreadable picture behind, nothing more; what a child sends back is
// checked against the budget before it is used. At most as many decode at once as the machine has
// processor cores; a few children that answered wait for the next decoding (their memory given
// back) and end after ten idle seconds, or when the program ends.
//
// A program that decodes this way calls ServePictureDecodeIfAsked first thing in main(); in any
// other program these routines decode nothing. Blocking: call them from worker threads. Nothing
// here throws.
#include "PictureConversion.h"

#include <QSize>
#include <QString>

#include <optional>

namespace zanto {

// What one child may take beyond what it holds when it starts: room for a HEIC photo of the whole
// budget, decoded, turned and fitted.
inline constexpr qint64 DecodeMemoryBudget = qint64(1) << 30;

// When the program was started as a picture decoder: decodes what its arguments ask, writes the
// result to its standard output and returns the exit code for main(). Otherwise nothing, and the
// program may start decoders of its own.
std::optional<int> ServePictureDecodeIfAsked(int argc, char **argv);

// StorePictureFile in a child process, the picture read as `format`.
std::optional<StoredPicture> StorePictureApart(const QString &path, PictureFormat format,
                                               const DecodeStop &stop, DecodeFailure *failure = nullptr);
// ReadPicturePreview in a child process.
DecodedPicture ReadPicturePreviewApart(const QString &path, const QSize &box, const DecodeStop &stop);

} // namespace zanto
