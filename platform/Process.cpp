#include "Process.h"

#include <QProcess>

namespace zanto {

bool StartProgram(const QString &program, const QStringList &arguments, const QString &workingFolder) {
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments, workingFolder);
}

} // namespace zanto
