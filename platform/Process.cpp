#include "Process.h"

#include <QProcess>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace zanto {

bool StartProgram(const QString &program, const QStringList &arguments, const QString &workingFolder,
                  qint64 *processId) {
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments, workingFolder, processId);
}

bool ProgramRunning(qint64 processId) {
    // Signal 0 only asks whether the process exists; a detached process is reaped by the system.
    return processId > 0 && (::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM);
}

} // namespace zanto
