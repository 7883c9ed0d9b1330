#pragma once
// The pictures of whole folders, for picking a folder with its subfolders at once. The walk takes
// regular files only, never follows a link, passes over hidden entries and is bounded in depth and
// count.
#include <QString>
#include <QStringList>

namespace zanto {

inline constexpr int MaxFolderDepth = 32;
inline constexpr int MaxFolderPictures = 10000;

struct PickedFiles {
    QStringList files;
    bool cut = false; // more than `maxCount` pictures were there: only the first were taken
};

// Each path as it was picked: a file stays as it is, in its place; a folder gives the pictures
// (names matching one of `patterns`, letter case ignored) it holds, in name order, then those of
// each of its subfolders in name order, down to `maxDepth` levels; a folder named through a link is
// walked, a link met below it is not. At most `maxCount` files in all.
PickedFiles ExpandPickedFolders(const QStringList &paths, const QStringList &patterns,
                                int maxDepth = MaxFolderDepth, int maxCount = MaxFolderPictures);

} // namespace zanto
