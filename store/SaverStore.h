#pragma once
// Saver projects on disk: folders directly under SaverRoot, each with its settings file "ZANTO.INI",
// its engine copy "ZANTO.SCR" and its picture folder "ZANTO/". No state between calls: every routine
// opens the file it works on and lets it go before returning.
//
// Errors: writes throw WizError("Unable to write to <path>"); a project or picture name that could
// reach outside its folder (empty, ".", "..", a separator) throws WizError; DeleteSaverProject throws
// the input/output error texts ("File not found", ..., "I/O error 145").
#include <QString>
#include <QStringList>

namespace zanto {

inline const QString EngineFileName = QStringLiteral("ZANTO.SCR");
inline const QString SaverSettingsFileName = QStringLiteral("ZANTO.INI");
inline const QString PictureFolderName = QStringLiteral("ZANTO");

// Paths of a project under SaverRoot. Throw WizError for a name that is not a plain name.
QString ProjectFolder(const QString &projectName);  // SaverRoot + name + "/"
QString PictureFolder(const QString &projectName);  // project folder + "ZANTO/"
QString SaverSettingsFile(const QString &projectName); // project folder + "ZANTO.INI"
QString SequenceFile(const QString &projectName);   // picture folder + "ZANTO.SEQ"

// The same, below any folder that holds an engine copy (a project folder or an install target).
QString PictureFolderIn(const QString &folder);
QString SequenceFileIn(const QString &folder);

QStringList ListSaverProjects();
QString ReadSaverComment(const QString &settingsFile);
void WriteSaverComment(const QString &settingsFile, const QString &comment);
void CreateSaverSettings(const QString &settingsFile);
void DeleteSaverProject(const QString &projectName);
// The picture folder name that the engine uses: "Zanto"/"Current" of the settings file, default "ZANTO".
QString ReadSaverCurrent(const QString &settingsFile);

// The text of an input/output error with a system error code.
QString InOutErrorText(int code);

// The engine copy of a project: copied from SaverRoot only when the project has none; silent.
void CopyEngineIntoProject(const QString &projectFolder);
// Starts the project's engine full screen ("-s"), working folder the project folder; not waited
// for; silent on failure.
void StartPreview(const QString &projectFolder);

} // namespace zanto
