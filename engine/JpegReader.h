#pragma once
// Reads a JPEG photo at the size it will be shown: libjpeg decodes it already reduced by its own
// scaled decoding (1/8 to 8/8) to the smallest size at least as large as the target, the rest is
// smoothed down, and the picture is turned upright as its EXIF orientation says. Any damage that
// libjpeg notices (a truncated file, corrupt picture data) fails the picture rather than showing it
// patched with grey. Memory and time stay in proportion to the target; `stop` ends it between rows.
#include "PictureBudget.h"

#include <QIODevice>
#include <QImage>
#include <QSize>

#include <optional>

namespace zanto {

// The EXIF orientation (1 to 8) of the JPEG whose APP1 segment is `exif`; 1 when it names none.
int ExifOrientation(const QByteArray &exif);

// The JPEG on `device` (seekable, at its start), upright and fitted to `screen` with
// FittedSize, Format_RGB32. A null image on failure. Nothing when its colours are of a kind this
// reader leaves to Qt's (CMYK); the device is then back at its start.
std::optional<QImage> ReadFittedJpeg(QIODevice &device, QSize screen, const DecodeStop &stop);

} // namespace zanto
