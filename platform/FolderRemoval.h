#pragma once
// Removing a saver project's folder without ever leaving it through a link and without a gap
// between looking at an entry and acting on it: every entry is removed relative to a folder that is
// held open (openat and unlinkat, links never followed), so a folder swapped for a link half-way
// changes nothing outside. A link is removed as a link; what it names is never touched.
#include <QString>

#include <functional>

namespace zanto {

// Removes, in this order: the files of the picture folder `pictureName` inside `projectFolder`, the
// files of the project folder, the picture folder, the project folder. A file is deleted where
// allowed; a read-only file or a refusal is passed over. Folders below are not entered, and the
// picture folder is not deleted as a file. `afterStep` runs after each file and after each of the
// steps, so window messages can be processed. A project or picture folder that is a link is not
// entered: the link itself is removed in its step.
//
// Returns 0, or the Windows error code (as RemoveFolder gives them) of the first folder that could
// not be removed; when the picture folder fails, the project folder is not tried. The fault seam
// is asked as DeleteFile and RemoveFolder ask it.
int RemoveProjectFolder(const QString &projectFolder, const QString &pictureName,
                        const std::function<void()> &afterStep);

} // namespace zanto
