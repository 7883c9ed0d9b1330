#pragma once
// The engine's ways to run, all reading the show from the files beside the engine copy in
// `engineFolder`: full screen on every screen until the user's input, inside a window that another
// program gives until a signal ends it, or a number of frames rendered to image files. Each returns
// the process exit code. A QApplication must exist.
#include "EngineOptions.h"
#include "HostWindow.h"

#include <QString>

namespace zanto {

int RunSaver(const QString &engineFolder);
// Covers `host` and follows its size, taking no input; SIGTERM, SIGINT and SIGHUP end it with code 0
// (CatchEndSignals must have run), and so does the host window's end.
int RunInWindow(const QString &engineFolder, const HostWindow &host);
int RenderShow(const QString &engineFolder, const RenderOptions &options);

} // namespace zanto
