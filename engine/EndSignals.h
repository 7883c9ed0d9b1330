#pragma once
// SIGTERM, SIGINT and SIGHUP end the engine at once and cleanly, as a screen saver daemon expects of
// the savers it stops. The signal handler only writes a byte into a pipe; the event loop reads it.
#include <QObject>

#include <functional>

namespace zanto {

// Catches the signals from now on; call it before the application object exists. False when the
// pipe cannot be made (the signals then keep their usual effect).
bool CatchEndSignals();

// Runs `end` on the event loop of `context`'s thread once one of the signals has come, also one
// that came before this call. Needs CatchEndSignals first.
void OnEndSignal(QObject *context, std::function<void()> end);

} // namespace zanto
