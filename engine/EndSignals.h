#pragma once
// SIGTERM, SIGINT and SIGHUP end the engine at once and cleanly (exit code 0), as a screen saver
// daemon expects of the savers it stops. The signal handler only writes a byte into a pipe; the
// event loop, or a loop that runs without one, reads it.
#include <QObject>

#include <functional>

namespace zanto {

// Catches the signals from now on; call it first thing in main(), so that no moment of the start is
// left to them. False when the pipe cannot be made (the signals then keep their usual effect).
bool CatchEndSignals();

// True once one of the signals has come (also before this call), for work without an event loop.
// Needs CatchEndSignals first.
bool EndSignalCame();

// Runs `end` on the event loop of `context`'s thread once one of the signals has come, also one
// that came before this call. Needs CatchEndSignals first.
void OnEndSignal(QObject *context, std::function<void()> end);

} // namespace zanto
