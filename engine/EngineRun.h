#pragma once
// The engine's ways to run, all reading the show from the files beside the engine copy in
// `engineFolder`: full screen on every screen until the user's input, inside a window that another
// program gives until a signal ends it, or a number of frames rendered to image files. Each returns
// the process exit code. A QApplication must exist. A preview of one sequence (`only`) shows that
// sequence alone.
#include "EngineOptions.h"
#include "HostWindow.h"

#include <QString>

namespace zanto {

// SIGTERM, SIGINT and SIGHUP end each of them with code 0 (CatchEndSignals must have run).
int RunSaver(const QString &engineFolder, const SequenceChoice &only = {});
// Covers `host` and follows its size, taking no input; the host window's end ends it with code 0.
int RunInWindow(const QString &engineFolder, const HostWindow &host);
// Writes the frames as every file is written: a new file renamed over the name, never through a
// link, never into a pipe or a device (that frame fails, code 1).
int RenderShow(const QString &engineFolder, const RenderOptions &options, const SequenceChoice &only = {});

} // namespace zanto
