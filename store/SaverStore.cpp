// The saver project store: project paths, the settings file "ZANTO.INI" and its comment, listing and
// deleting projects, and what the wizard does with a project's engine copy.
#include "SaverStore.h"

#include "FileFormat.h"
#include "FileSystem.h"
#include "FolderRemoval.h"
#include "InstallJournal.h"
#include "Process.h"
#include "ProfileFile.h"
#include "WizError.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace zanto {

namespace {

const QString CommentSection = QStringLiteral("ZANTO");
const QString CommentKey = QStringLiteral("01");
// Serves twice: as the fallback for "Current", and as the entry name in front of the separator in
// the comment value of a new settings file.
const QString DefaultCurrent = QStringLiteral("ZANTO");

// ProjectFolder passes each name through here, and the other path routines that take a project
// name build on ProjectFolder. A name such as ".." or "a/b" therefore throws before a path outside
// the saver root can be formed.
QString CheckedProjectName(const QString &projectName) {
    if (!IsProjectName(projectName))
        throw WizError(InOutErrorText(3));
    return projectName;
}

// A comment is one value line: line breaks and other control characters would split it into
// further lines of the file, so they become blanks.
QString OneLine(const QString &text) {
    // Characters are replaced one for one, so the length stays the same: a carriage return and
    // line feed between two words become two blanks.
    QString line = text;
    for (QChar &c : line)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char(' ');
    return line;
}

} // namespace

bool IsProjectName(const QString &name) {
    return IsPlainName(name) && !name.contains(QLatin1Char('\\'));
}

bool IsNewProjectName(const QString &name) {
    if (!IsProjectName(name))
        return false;
    // Control characters bar a name only for new projects. A folder that already carries one still
    // passes IsProjectName, so it can be listed, opened and deleted.
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
}

bool ProjectNameFits(const QString &saverRoot, const QString &name) {
    // The limit counts bytes of the encoded name, not characters: in UTF-8 a letter such as "ä"
    // takes two. pathconf gives -1 when the folder cannot be queried or has no fixed limit, and
    // NAME_MAX then stands in.
    const long longest = ::pathconf(QFile::encodeName(saverRoot).constData(), _PC_NAME_MAX);
    return QFile::encodeName(name).size() <= (longest > 0 ? longest : NAME_MAX);
}

QString ProjectFolder(const QString &saverRoot, const QString &projectName) {
    // The result ends in a separator, so callers append file names directly: root "/home/u/savers"
    // and name "Cats" give "/home/u/savers/Cats/".
    return WithTrailingSeparator(WithTrailingSeparator(saverRoot) + CheckedProjectName(projectName));
}

QString PictureFolder(const QString &saverRoot, const QString &projectName) {
    return PictureFolderIn(ProjectFolder(saverRoot, projectName));
}

QString SaverSettingsFile(const QString &saverRoot, const QString &projectName) {
    return ProjectFolder(saverRoot, projectName) + SaverSettingsFileName;
}

QString SequenceFile(const QString &saverRoot, const QString &projectName) {
    return SequenceFileIn(ProjectFolder(saverRoot, projectName));
}

QString PictureFolderIn(const QString &folder) {
    return WithTrailingSeparator(WithTrailingSeparator(folder) + PictureFolderName);
}

QString SequenceFileIn(const QString &folder) {
    return PictureFolderIn(folder) + SequenceFileName;
}

QStringList ListSaverProjects(const QString &saverRoot) {
    // The attributes are compared for equality, not tested for one bit, so an entry that has
    // further attributes besides the directory one is left out.
    QStringList names;
    // Only names that can be opened and deleted as projects are listed.
    for (const FoundEntry &entry : FindFiles(saverRoot, QStringLiteral("*.*"), FileAttrDirectory))
        if (entry.attrs == FileAttrDirectory && IsProjectName(entry.name))
            names.append(entry.name);
    return names;
}

QString ReadSaverComment(const QString &settingsFile) {
    QString value = ProfileFile(settingsFile).ReadString(CommentSection, CommentKey, QString());
    // Only the remainder matters here: SplitFirst takes the entry name off the front of `value`,
    // so "ZANTO|No Comment" leaves "No Comment".
    SplitFirst(value, FieldSeparator);
    return Trimmed(value);
}

void WriteSaverComment(const QString &settingsFile, const QString &comment) {
    ProfileFile file(settingsFile);
    QString value = file.ReadString(CommentSection, CommentKey, QString());
    // The entry name is read back first because both parts share one value; writing the comment
    // alone would lose it.
    const QString entryName = SplitFirst(value, FieldSeparator);
    // OneLine runs before the trim, so line breaks at either end turn into blanks and are then cut
    // off: "\nHello\n" is stored as "Hello".
    file.WriteString(CommentSection, CommentKey, entryName + FieldSeparator + Trimmed(OneLine(comment)));
    file.Flush();
}

// Writes its values without looking at what the file holds, so an existing comment goes back to
// "No Comment". CreateSaverSettingsWhenAbsent is the entry for a project that may have settings.
void CreateSaverSettings(const QString &settingsFile) {
    ProfileFile file(settingsFile);
    file.WriteString(QStringLiteral("INDEX"), QStringLiteral("Palette"), QStringLiteral("256col"));
    file.WriteInteger(QStringLiteral("INDEX"), QStringLiteral("Speed"), 0);
    file.WriteString(QStringLiteral("Zanto"), QStringLiteral("Current"), DefaultCurrent);
    file.WriteInteger(QStringLiteral("Zanto"), QStringLiteral("Items"), 1);
    file.WriteString(QStringLiteral("Zanto"), CommentKey,
                     DefaultCurrent + FieldSeparator + QStringLiteral("No Comment"));
    file.Flush();
}

void CreateSaverSettingsWhenAbsent(const QString &settingsFile) {
    // 0xFFFFFFFF is the answer for a path where nothing is found.
    if (FileAttributes(settingsFile) == 0xFFFFFFFFu)
        CreateSaverSettings(settingsFile);
}

bool MakeProjectFolder(const QString &folder) {
    if (!DirectoryExists(folder))
        CreateFolder(folder);
    // The folder is looked up again instead of relying on CreateFolder's result, so one that
    // something else made in the meantime counts as success.
    return DirectoryExists(folder);
}

QString ReadSaverCurrent(const QString &settingsFile) {
    const QString current =
        Trimmed(ProfileFile(settingsFile)
                    .ReadString(QStringLiteral("Zanto"), QStringLiteral("Current"), DefaultCurrent));
    // The engine looks for its pictures in this subfolder: only a plain name keeps it beside the engine.
    return IsPlainName(current) ? current : DefaultCurrent;
}

void DeleteSaverProject(const QString &saverRoot, const QString &projectName,
                        const std::function<void()> &processMessages) {
    // Files of the picture folder, files of the project folder, the picture folder, the project
    // folder, with window messages processed between; links are removed as links, never entered.
    const int code = RemoveProjectFolder(ProjectFolder(saverRoot, projectName), PictureFolderName, [&] {
        // Calling an empty std::function throws, so a caller without a message loop may pass none.
        if (processMessages)
            processMessages();
    });
    if (code != 0)
        throw WizError(InOutErrorText(code));
}

QString InOutErrorText(int code) {
    switch (code) {
    case 2:
        return QStringLiteral("File not found");
    case 3:
        return QStringLiteral("Invalid filename");
    case 4:
        return QStringLiteral("Too many open files");
    case 5:
        return QStringLiteral("File access denied");
    default:
        return QStringLiteral("I/O error %1").arg(code);
    }
}

void CleanUpAfterCrash(const QString &saverRoot, const QString &winDir, const QString &installRegister,
                       const QStringList &otherFiles) {
    // Interrupted installs are put back before the sweep, so the temporaries are removed from the
    // folders as the recovery leaves them.
    RecoverInterruptedInstalls(installRegister, {winDir});
    QStringList folders = {winDir, PictureFolderIn(winDir)};
    for (const QString &name : ListSaverProjects(saverRoot)) {
        // ListSaverProjects returns only names that pass IsProjectName, so the path is joined
        // directly, without a second check.
        const QString project = WithTrailingSeparator(saverRoot) + name + QLatin1Char('/');
        folders << project << PictureFolderIn(project);
    }
    for (const QString &folder : std::as_const(folders))
        RemoveLeftTemporaries(folder);
    for (const QString &file : otherFiles)
        if (!file.isEmpty())
            RemoveLeftTemporariesOf(file);
}

void CopyEngineIntoProject(const QString &saverRoot, const QString &projectFolder) {
    const QString target = WithTrailingSeparator(projectFolder) + EngineFileName;
    if (FileAttributes(target) != 0xFFFFFFFFu)
        return; // the project has its copy already; it is never replaced
    // The result is not looked at; without an engine copy, a later preview start reports process
    // id 0.
    CopyFileReplace(WithTrailingSeparator(saverRoot) + EngineFileName, target);
}

namespace {
void StartEngine(const QString &projectFolder, const QStringList &arguments, qint64 *processId) {
    const QString folder = WithTrailingSeparator(projectFolder);
    if (processId)
        *processId = 0;
    // A failed start resets the id, whatever StartProgram left in it, so callers can rely on 0
    // meaning that nothing was started.
    if (!StartProgram(folder + EngineFileName, arguments, folder, processId) && processId)
        *processId = 0;
}
} // namespace

void StartPreview(const QString &projectFolder, qint64 *processId) {
    StartEngine(projectFolder, {QStringLiteral("-s")}, processId);
}

void StartSequencePreview(const QString &projectFolder, const QString &sequenceName, int firstPicture,
                          qint64 *processId) {
    // The sequence name is a list element of its own, apart from its option. A first picture below
    // 1 is raised to 1, so 0 starts at the first; no upper bound is applied here.
    StartEngine(projectFolder,
                {QStringLiteral("-s"), QStringLiteral("--sequence"), Trimmed(sequenceName),
                 QStringLiteral("--first"), QString::number(std::max(firstPicture, 1))},
                processId);
}

bool PreviewRunning(qint64 processId) {
    return ProgramRunning(processId);
}

} // namespace zanto
