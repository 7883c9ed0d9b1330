#pragma once
// The engine's two ways to run, both reading the show from the files beside the engine copy in
// `engineFolder`: full screen on every screen until the user's input, or a number of frames
// rendered to image files. Each returns the process exit code. A QApplication must exist.
#include "EngineOptions.h"

#include <QString>

namespace zanto {

int RunSaver(const QString &engineFolder);
int RenderShow(const QString &engineFolder, const RenderOptions &options);

} // namespace zanto
