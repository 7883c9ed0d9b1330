#include "InstallJournal.h"

#include "FileSystem.h"
#include "ReadOnlyFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zanto {

namespace {

const QString JournalName = QStringLiteral("journal");
const QString NotePrefix = QStringLiteral("install-");
const QByteArray NoEntry = QByteArrayLiteral("-");
constexpr qint64 JournalLimit = qint64(64) << 20;

struct Record {
    bool folder = false;
    QString path;  // relative to the root, or absolute
    QString saved; // relative to the backup folder; empty: no entry was there
};

QByteArray Field(const QString &text) {
    return text.toUtf8().toPercentEncoding();
}

QString Unfield(const QByteArray &field) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(field));
}

// `path` as the journal keeps it: relative to the root when it lies below it.
QString Relative(const QString &root, const QString &path) {
    return path.startsWith(root) ? path.mid(root.size()) : path;
}

QString Resolve(const QString &root, const QString &path) {
    return path.startsWith(QLatin1Char('/')) ? path : root + path;
}

// A journal path that stays where it belongs: no "..", nothing empty between separators.
bool IsSafeRelative(const QString &path) {
    if (path.isEmpty())
        return false;
    const QString inner = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    for (const QString &part : inner.split(QLatin1Char('/')))
        if (part == QLatin1String("..") || part.isEmpty())
            return false;
    return true;
}

std::vector<Record> ParseJournal(const QByteArray &bytes) {
    std::vector<Record> records;
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast(); // what follows the last line end is a line a crash cut short
    for (const QByteArray &line : std::as_const(lines)) {
        const QList<QByteArray> fields = line.split(' ');
        Record record;
        if (fields.size() == 2 && fields[0] == "D") {
            record.folder = true;
            record.path = Unfield(fields[1]);
        } else if (fields.size() == 3 && fields[0] == "F" && !fields[2].isEmpty()) {
            record.path = Unfield(fields[1]);
            if (fields[2] != NoEntry)
                record.saved = Unfield(fields[2]);
            if (!record.saved.isEmpty() && (!IsSafeRelative(record.saved) || record.saved.startsWith('/')))
                continue;
        } else {
            continue;
        }
        if (record.path == QLatin1String(".") || IsSafeRelative(record.path))
            records.push_back(record);
    }
    return records;
}

// Every folder from below `root` down to the one holding `path` is a real folder, no link.
bool NoLinkBelowRoot(const QString &root, const QString &path) {
    if (!path.startsWith(root))
        return true;
    const QStringList parts = path.mid(root.size()).split(QLatin1Char('/'));
    QString folder = root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        folder += parts[i];
        if (!IsRealFolder(folder))
            return false;
        folder += QLatin1Char('/');
    }
    return true;
}

// Removes a backup folder: its step folders with what they keep, the journal last.
void RemoveBackupFolder(const QString &folder) {
    constexpr unsigned everything = FileAttrAnyFile | FileAttrDevice;
    for (const FoundEntry &step : FindFiles(folder, QStringLiteral("*"), everything)) {
        if ((step.attrs & FileAttrDirectory) == 0 || (step.attrs & FileAttrSymLink) != 0)
            continue;
        const QString stepFolder = folder + step.name + QLatin1Char('/');
        for (const FoundEntry &entry : FindFiles(stepFolder, QStringLiteral("*"), everything))
            DeleteFile(stepFolder + entry.name);
        RemoveFolder(stepFolder);
    }
    for (const FoundEntry &entry : FindFiles(folder, QStringLiteral("*"), everything))
        DeleteFile(folder + entry.name);
    RemoveFolder(folder);
}

// Puts back what the journal of the backup folder `folder` in `root` names; the names not put back.
QStringList PutBackJournal(const QString &root, const QString &folder, const std::function<void()> &between) {
    const std::optional<QByteArray> journal = ReadRegularFile(folder + JournalName, JournalLimit);
    // No journal: its install was complete. One that cannot be read keeps what it guards.
    if (!journal && EntryExists(folder + JournalName))
        return {JournalName};
    const std::vector<Record> records = journal ? ParseJournal(*journal) : std::vector<Record>{};
    QStringList notRestored;
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        if (record->folder)
            continue;
        const QString target = Resolve(root, record->path);
        bool restored = false;
        struct stat st;
        if (!NoLinkBelowRoot(root, target)) {
            restored = false; // never through a folder that became a link
        } else if (!record->saved.isEmpty()) {
            const QString saved = folder + record->saved;
            // Already put back when the saved entry is gone.
            restored = ::lstat(QFile::encodeName(saved).constData(), &st) != 0 ? errno == ENOENT
                                                                               : RenameOver(saved, target);
        } else {
            restored = ::lstat(QFile::encodeName(target).constData(), &st) != 0
                           ? errno == ENOENT
                           : !S_ISDIR(st.st_mode) && DeleteFile(target);
        }
        if (NoLinkBelowRoot(root, target))
            RemoveLeftTemporariesOf(target); // a copy that a crash cut short
        if (!restored)
            notRestored.prepend(target.mid(target.lastIndexOf(QLatin1Char('/')) + 1));
        if (between)
            between();
    }
    if (!notRestored.isEmpty())
        return notRestored;
    RemoveBackupFolder(folder);
    for (auto record = records.rbegin(); record != records.rend(); ++record)
        if (record->folder)
            RemoveFolder(record->path == QLatin1String(".") ? root : Resolve(root, record->path));
    FlushFolder(root);
    return {};
}

// The backup folders of ours directly in `root`.
QStringList BackupFoldersIn(const QString &root) {
    QStringList folders;
    for (const FoundEntry &entry :
         FindFiles(root, BackupFolderPrefix + QLatin1Char('*'), FileAttrHidden | FileAttrDirectory)) {
        const QString folder = root + entry.name;
        struct stat st;
        if ((entry.attrs & FileAttrSymLink) == 0 && (entry.attrs & FileAttrDirectory) != 0 &&
            ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && st.st_uid == ::geteuid())
            folders << folder + QLatin1Char('/');
    }
    return folders;
}

} // namespace

bool InstallJournal::Begin(const QString &root, const QString &registerFolder) {
    root_ = WithTrailingSeparator(root);
    // The note comes first, so that the next start finds the backup folder whenever it is made. It
    // is a convenience: an install goes on without it (the next install there finds the folder).
    if (!registerFolder.isEmpty()) {
        const QString notes = WithTrailingSeparator(registerFolder);
        const QString parent = QFileInfo(notes.chopped(1)).path();
        if (!DirectoryExists(parent))
            CreateFolder(parent);
        if (!DirectoryExists(notes))
            CreateFolder(notes);
        const QString note =
            notes + NotePrefix + QString::number(QRandomGenerator::global()->generate64(), 36);
        if (WriteFileAtomically(note, root_.toUtf8()))
            note_ = note;
    }
    folder_ = CreatePrivateFolder(root_, BackupFolderPrefix);
    if (folder_.isEmpty()) {
        if (!note_.isEmpty())
            DeleteFile(std::exchange(note_, QString()));
        return false;
    }
    return true;
}

void InstallJournal::NoteFolder(const QString &folder) {
    QString path = Relative(root_, WithTrailingSeparator(folder));
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    pending_ += "D " + Field(path.isEmpty() ? QStringLiteral(".") : path) + '\n';
}

void InstallJournal::NoteFile(const QString &target, const QString &saved) {
    pending_ += "F " + Field(Relative(root_, target)) + ' ' +
                (saved.isEmpty() ? NoEntry : Field(Relative(folder_, saved))) + '\n';
}

QString InstallJournal::SavePath(int step, const QString &name) const {
    if (folder_.isEmpty())
        return {};
    const QString stepFolder = folder_ + QString::number(step) + QLatin1Char('/');
    if (!IsRealFolder(stepFolder) && !CreateFolder(stepFolder))
        return {};
    return stepFolder + name;
}

bool InstallJournal::Write() {
    if (pending_.isEmpty())
        return true;
    if (folder_.isEmpty() || !AppendToFile(folder_ + JournalName, pending_) || !FlushFolder(folder_))
        return false;
    written_ += pending_.size();
    pending_.clear();
    return true;
}

QStringList InstallJournal::PutBack(const std::function<void()> &between) {
    if (folder_.isEmpty())
        return {};
    pending_.clear(); // records never written name targets that were not changed
    const QStringList notRestored = PutBackJournal(root_, folder_, between);
    if (notRestored.isEmpty()) {
        folder_.clear();
        written_ = 0;
        if (!note_.isEmpty())
            DeleteFile(std::exchange(note_, QString()));
    }
    return notRestored;
}

void InstallJournal::Commit() {
    if (folder_.isEmpty())
        return;
    pending_.clear();
    // The install is done from here on: a crash now only leaves saved entries to remove.
    DeleteFile(folder_ + JournalName);
    FlushFolder(folder_);
    Forget();
}

void InstallJournal::Forget() {
    written_ = 0;
    RemoveBackupFolder(folder_);
    FlushFolder(root_);
    folder_.clear();
    if (!note_.isEmpty())
        DeleteFile(std::exchange(note_, QString()));
}

QStringList RecoverInstallsIn(const QString &root) {
    const QString folder = WithTrailingSeparator(root);
    QStringList failed;
    for (const QString &backup : BackupFoldersIn(folder))
        if (!PutBackJournal(folder, backup, {}).isEmpty())
            failed << backup;
    return failed;
}

QStringList RecoverInterruptedInstalls(const QString &registerFolder, const QStringList &roots) {
    QStringList failed;
    QStringList done;
    auto recover = [&](const QString &root) {
        const QString folder = WithTrailingSeparator(root);
        if (!done.contains(folder)) {
            done << folder;
            failed << RecoverInstallsIn(folder);
        }
        return std::none_of(failed.cbegin(), failed.cend(),
                            [&folder](const QString &backup) { return backup.startsWith(folder); });
    };
    if (!registerFolder.isEmpty()) {
        const QString notes = WithTrailingSeparator(registerFolder);
        RemoveLeftTemporaries(notes); // a note that a crash cut short
        for (const FoundEntry &entry : FindFiles(notes, NotePrefix + QLatin1Char('*'), 0)) {
            const std::optional<QByteArray> root = ReadRegularFile(notes + entry.name, 1 << 16);
            // A note cut short names nothing; one whose install could not be put back whole stays.
            if (!root || root->isEmpty() || !root->startsWith('/') || recover(QString::fromUtf8(*root)))
                DeleteFile(notes + entry.name);
        }
    }
    for (const QString &root : roots)
        recover(root);
    return failed;
}

} // namespace zanto
