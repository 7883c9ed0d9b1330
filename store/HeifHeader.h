#pragma once
// The size a HEIF file's primary picture decodes at, read from the file's own boxes rather than from
// libheif, which names the size its "ispe" box declares: a grid picture is decoded at the size its
// grid description gives, and a small file can declare a tiny "ispe" over a grid of gigapixels.
// Nothing here throws; every read stays within the bytes given.
#include <QByteArray>
#include <QSize>

#include <optional>

namespace zanto {

// The size the primary picture decodes at: a coded picture's ("hvc1") from its "ispe", a grid's
// from its grid description (or its "ispe", when that declares more). Nothing for any other kind of primary
// picture, or for boxes that reach beyond the file.
std::optional<QSize> HeifPrimarySize(const QByteArray &bytes);

} // namespace zanto
