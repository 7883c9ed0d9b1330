#pragma once
// What an install has changed in its target folders, kept where it survives a crash: a hidden backup
// folder inside the install's first target folder (its root), on the same file system, holding a
// second name for every entry the install replaces (so keeping them takes no room, and putting them
// back is a rename), and a journal of every target and folder before the install touches it. The
// journal is flushed before the targets change, so that whatever moment a crash or a power cut
// comes, the next start (RecoverInterruptedInstalls) or the next install in that root finishes the
// put-back. A note in a register folder of the user's tells the next start where the root is.
//
// Layout: <root>/.ZANTOWiz-backup-XXXXXX/ (only the user may enter it) with "journal" and one numbered
// folder of saved entries for each step of the install. Journal lines: "F <target> <saved>" (saved
// "-" for a target that did not exist) and "D <folder>" (a folder the install made), each field
// percent-encoded, paths relative to the root.
//
// Thread: any one thread at a time. Nothing here throws.
#include <QString>
#include <QStringList>
#include <functional>

namespace zanto {

inline const QString BackupFolderPrefix = QStringLiteral(".ZANTOWiz-backup-");

class InstallJournal {
public:
    InstallJournal() = default;
    InstallJournal(const InstallJournal &) = delete;
    InstallJournal &operator=(const InstallJournal &) = delete;

    // Makes the backup folder in `root` (ending with the separator) and notes it in
    // `registerFolder` (made when missing; no note when empty). False when the folder cannot be made.
    bool Begin(const QString &root, const QString &registerFolder);
    bool Begun() const { return !folder_.isEmpty(); }
    QString Root() const { return root_; }
    QString Folder() const { return folder_; } // the backup folder, with a trailing separator
    // The room the journal takes on the disk, given back when the install ends.
    qint64 Bytes() const { return written_; }

    // Records, kept until Write: a folder made, a target about to change with where the entry that
    // stood there was kept (empty: there was none).
    void NoteFolder(const QString &folder);
    void NoteFile(const QString &target, const QString &saved);
    // Where step `step` keeps the entry of the target named `name`; its folder is made. Empty when it
    // cannot be.
    QString SavePath(int step, const QString &name) const;
    // Appends the records to the journal and flushes it and the backup folder. False on failure:
    // the records are then not written, and their targets must not be changed.
    bool Write();

    // Puts back every target the journal names, the last first; `between` runs after each. Returns
    // the names not put back; then the backup folder and the journal stay for a later try. Otherwise
    // the backup folder, the folders made and the note go.
    QStringList PutBack(const std::function<void()> &between = {});
    // The install is complete and on the disk: the journal goes first, then the saved entries.
    void Commit();

private:
    void Forget(); // removes the backup folder, then the note

    QString root_, folder_, note_;
    QByteArray pending_;
    qint64 written_ = 0;
};

// Finishes the put-back of every install that a crash interrupted: those noted in `registerFolder`
// and any backup folder directly in one of `roots`. A backup folder without a journal (its install
// had committed) is removed. Returns the backup folders that could not be put back whole.
QStringList RecoverInterruptedInstalls(const QString &registerFolder, const QStringList &roots);
// The same for the backup folders directly in `root` only.
QStringList RecoverInstallsIn(const QString &root);

} // namespace zanto
