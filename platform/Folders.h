#pragma once
// Folder routines built on the file routines: making a folder path, deleting the files of a folder.
#include <QString>
#include <functional>

namespace zanto {

// Makes a folder and every missing parent. Throws WizError("Unable to create directory") for an
// empty path; other failures are silent (callers test afterwards).
void ForceDirectories(const QString &path);

// Deletes each file of `folder` matching `mask` where the system allows; refusals are passed over.
// `afterEach` runs after every file (the wizard processes pending window messages there).
void DeleteFilesByMask(const QString &folder, const QString &mask,
                       const std::function<void()> &afterEach = {});

} // namespace zanto
