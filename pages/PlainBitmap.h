#pragma once
// A fast reader for the commonest bitmap file, the uncompressed 24-bit one (the logo is one): it
// needs none of Qt's image format plugins, so the first page does not wait for them to be looked up.
#include <QByteArray>
#include <QImage>

namespace zanto {

// The picture of an uncompressed 24-bit bitmap file, as Qt's own reader gives it (32-bit RGB). A null
// image for any other file, a damaged one, or one over the picture budget: Qt's reader handles those.
QImage DecodePlainBitmap(const QByteArray &bytes);

} // namespace zanto
