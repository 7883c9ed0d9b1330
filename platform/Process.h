#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace zanto {

// Starts a program with an argument vector in a working folder: no shell, no command-line parsing,
// not waited for. False when it could not be started.
bool StartProgram(const QString &program, const QStringList &arguments, const QString &workingFolder,
                  qint64 *processId = nullptr);
// True while the process of that id runs.
bool ProgramRunning(qint64 processId);

} // namespace zanto
