// The sequence pages of the real wizard on a virtual screen, driven by a script through the sequence
// pages driver, as a user whose folders are empty.
#pragma once

#include "SaverStore.h"
#include "SequenceFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace zanto::test {

// The saver project "Birds" in `work`, with its picture folder and settings.
inline QString MakeBirdsProject(const TempFolder &work) {
    const QString project = work / QStringLiteral("Birds/");
    MakeFolder(PictureFolderIn(project));
    CreateSaverSettings(project + QStringLiteral("ZANTO.INI"));
    return project;
}

// Runs `script` under `xvfbRun` with the driver, the wizard of the program folder `stage`, the
// arguments given and the work folder. Screenshots the script leaves in the work folder go to
// $ZANTO_SHOT_DIR, named with `shotPrefix`, for a person to look at. Fails the test when the script
// hangs or ends with another code than 0.
inline void RunSequencePagesScript(const QString &xvfbRun, const QString &script, const QString &stage,
                                   const QStringList &arguments, const TempFolder &work,
                                   const QString &shotPrefix, int timeoutMs) {
    TempFolder userData;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), userData.Path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), userData / QStringLiteral("config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), userData.Path());
    environment.insert(QStringLiteral("HOME"), userData.Path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(xvfbRun,
                  QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                              QStringLiteral("-screen 0 1024x768x24"), QStringLiteral("sh"), script,
                              QStringLiteral(SEQUENCE_PAGES_DRIVER), stage + QStringLiteral("/ZANTOWiz")}
                      << arguments << work.Path());
    const bool finished = process.waitForFinished(timeoutMs);
    const QString shots = qEnvironmentVariable("ZANTO_SHOT_DIR");
    if (!shots.isEmpty())
        for (const QString &shot : QDir(work.Path()).entryList({QStringLiteral("*.png")}, QDir::Files))
            QFile::copy(work / shot, QDir(shots).filePath(shotPrefix + shot));
    if (!finished) {
        process.kill();
        process.waitForFinished(10000);
    }
    ASSERT_TRUE(finished) << "the script hung; the pages showed:\n"
                          << ReadBytes(work / QStringLiteral("events.log")).toStdString();
    ASSERT_EQ(process.exitCode(), 0)
        << "3: a window never showed; 4: the pages ended early; 5: they did not end\n"
        << process.readAllStandardError().toStdString();
}

} // namespace zanto::test
