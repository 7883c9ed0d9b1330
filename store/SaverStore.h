#pragma once
// Saver projects on disk: folders directly under the saver root, each with its settings file "ZANTO.INI",
// its engine copy "ZANTO.SCR" and its picture folder "ZANTO/". No state between calls: every routine
// opens the file it works on and lets it go before returning.
//
// Errors: writes throw WizError("Unable to write to <path>"); a project name that is not one
// (IsProjectName) throws WizError("Invalid filename"); DeleteSaverProject throws the input/output
// error texts ("File not found", ..., "I/O error 145").
#include <QString>
#include <QStringList>
#include <functional>

namespace zanto {

inline const QString EngineFileName = QStringLiteral("ZANTO.SCR");
inline const QString SaverSettingsFileName = QStringLiteral("ZANTO.INI");
inline const QString PictureFolderName = QStringLiteral("ZANTO");

// A name that can be a project folder directly under the saver root: not empty, not "." or "..",
// no "/" or backslash.
bool IsProjectName(const QString &name);
// A name that a new project may be made under: a project name without control characters.
bool IsNewProjectName(const QString &name);
// False when the name is longer than the file system of the saver root takes for a file name.
bool ProjectNameFits(const QString &saverRoot, const QString &name);

// Paths of a project under the saver root. Throw WizError for a name that is not a project name.
QString ProjectFolder(const QString &saverRoot, const QString &projectName);     // root + name + "/"
QString PictureFolder(const QString &saverRoot, const QString &projectName);     // + "ZANTO/"
QString SaverSettingsFile(const QString &saverRoot, const QString &projectName); // + "ZANTO.INI"
QString SequenceFile(const QString &saverRoot, const QString &projectName);      // + "ZANTO/ZANTO.SEQ"

// The same, below any folder that holds an engine copy (a project folder or an install target).
QString PictureFolderIn(const QString &folder);
QString SequenceFileIn(const QString &folder);

// The project names under the saver root, in search order.
QStringList ListSaverProjects(const QString &saverRoot);
QString ReadSaverComment(const QString &settingsFile);
void WriteSaverComment(const QString &settingsFile, const QString &comment);
void CreateSaverSettings(const QString &settingsFile);
// The initial settings file, only when the project has none; an existing one is not touched.
void CreateSaverSettingsWhenAbsent(const QString &settingsFile);
// Makes one folder of a project (its parent must exist) when no folder of that path exists. False,
// without a message, when there is no folder afterwards (a file in the way, a refusal).
bool MakeProjectFolder(const QString &folder);
// Removes a project's files and its two folders; `processMessages` runs between the steps. A
// project without a picture folder loses its own files and its folder all the same.
void DeleteSaverProject(const QString &saverRoot, const QString &projectName,
                        const std::function<void()> &processMessages);
// The picture folder name that the engine uses: "Zanto"/"Current" of the settings file, default "ZANTO".
QString ReadSaverCurrent(const QString &settingsFile);

// What a crash of an earlier run left half done, put right: the installs it interrupted are put back
// (RecoverInterruptedInstalls, with the notes in `installRegister` and the Windows folder), and the
// temporary files of writes it cut short are removed from every project folder and its picture
// folder, the Windows folder and its picture folder, and beside each of `otherFiles`. Silent. Only
// for the one running wizard: a later start that hands over must not call it.
void CleanUpAfterCrash(const QString &saverRoot, const QString &winDir, const QString &installRegister,
                       const QStringList &otherFiles);

// The text of an input/output error with a system error code.
QString InOutErrorText(int code);

// The engine copy of a project: copied from the saver root only when the project has none; silent.
void CopyEngineIntoProject(const QString &saverRoot, const QString &projectFolder);
// Starts the project's engine full screen ("-s"), working folder the project folder; not waited
// for; silent on failure. `processId`, when given, receives the saver's process id (0 on failure).
void StartPreview(const QString &projectFolder, qint64 *processId = nullptr);
// Starts the project's engine full screen on one sequence alone, from its picture `firstPicture`
// (counted from 1) on; otherwise as StartPreview.
void StartSequencePreview(const QString &projectFolder, const QString &sequenceName, int firstPicture,
                          qint64 *processId = nullptr);
// True while the preview of that process id runs.
bool PreviewRunning(qint64 processId);

} // namespace zanto
