#pragma once
// The copy engine: copies the files of a source folder that match a list of masks into a target
// folder, one file at a time on its worker thread (TCopyThread), which lives as long as the engine.
//
// On a fixed, network or RAM drive the copies are one transaction (CopyTransaction, InstallJournal):
// before a target changes, the entry that stood there gets a second name in a hidden backup folder
// inside the transaction's first target folder, and a flushed journal there names every target. A
// copy that does not complete (a stop, a declined question, a file that does not fit, a failed copy,
// a refused drive or folder) puts back everything the transaction recorded, with renames that need
// no room, so the copies of several calls, such as the two steps of an install, are undone together;
// a crash is put back by the next start or the next install there. Each call flushes the file system
// before it reports its copy complete. On a removable drive the files are spread over as many disks
// as they need, each whole on one disk, the largest first; each disk is flushed before another is
// asked for and before the copy ends; nothing is put back there. No call writes into, or through, a
// folder below the transaction's first target folder that is a link.
//
// The engine has no window. It shows what it does, and asks its questions, through a CopyObserver
// (the copy page), and reads nothing program-wide: its texts, the drive table and the register of
// installs under way are given to it.
//
// Thread: the user-interface thread only. While the worker copies, the engine waits in a local event
// loop and, between its steps, lets the observer process messages; the page's stop button (Stop)
// therefore runs nested inside CopyFiles, and cuts the file under way short.
//
// Errors (WizError with a catalogue text): MsgReadOnly for a CD-ROM target; MsgDirNotExists for a
// drive that does not exist or cannot be told; MsgLinkedFolder for a target folder below the first
// that is a link; MsgCopyFailed when a file could not be kept, copied or flushed on a fixed drive;
// each after everything was put back, followed by MsgNotRestored when a file could not be put back
// (the backup folder is then kept and named). Stop raises MsgStopped when the user confirms.
#include "CopyThread.h"
#include "Dialogs.h"
#include "InstallJournal.h"
#include "SequenceFile.h"

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace zanto {

class DriveTable;

// The catalogue texts the engine shows (section "COMMON").
struct CopyTexts {
    QString MsgCopyFile, MsgPrepareFile, MsgNotEnougf, MsgCopyAnyHow, MsgReadOnly, MsgDirNotExists, MsgError,
        MsgInsert, MsgCantCopy, MsgTooBig, MsgCantWrite, MsgStopIt, MsgStopped, MsgSure;
    QString MsgCopyFailed;   // "%s": the file that could not be copied
    QString MsgNotRestored;  // "%s": the files not put back, "%s": the folder that keeps their saved copies
    QString MsgLinkedFolder; // "%s": a folder that is a link to another place
    QString MsgTitle = QString::fromLatin1(ApplicationTitle); // the caption of the disk questions
};

// How a CopyFiles call ended, when it did not raise an error. Every outcome but Completed has put
// back what the call's transaction recorded (spanning copies record nothing).
enum class CopyOutcome {
    Completed, // every file is in the target folder, or on a disk
    Stopped,   // the user stopped it
    Declined,  // the user declined to copy with too little free space
    DidNotFit, // a file did not fit the free space left, or was larger than a whole disk
    GaveUp,    // the user cancelled or aborted a disk question
};

// The boxes the engine shows, so the observer (or a test) can tell them apart.
enum class CopyBox {
    NotEnoughSpace, // yes/no: copy with too little free space?
    StopIt,         // yes/no: stop copying?
    DoesNotFit,     // OK: a file does not fit the free space left
    InsertDisk,     // OK/Cancel: no disk in the drive
    DiskFull,       // OK/Abort: no remaining file fits the disk
    TooBig,         // OK: a file is larger than a whole disk
    CantWrite,      // Abort/Retry: the folder cannot be made, or the file cannot be written
};

// What the engine needs of its page.
class CopyObserver {
public:
    virtual ~CopyObserver() = default;
    virtual void ShowActivity(const QString &text) = 0;
    virtual void ShowFileName(const QString &name) = 0;
    // Bytes of the files started so far, of all gathered bytes (see ScaleProgress).
    virtual void ShowProgress(std::int64_t doneBytes, std::int64_t totalBytes) = 0;
    virtual void BringToFront() = 0;
    // Shows a modal box and returns the button chosen (BoxNoButton when it was closed otherwise).
    virtual BoxButton Ask(CopyBox box, const BoxRequest &request) = 0;
    // Handles pending window messages, so the page repaints and its buttons answer.
    virtual void ProcessMessages() = 0;
};

// One gathered file: its name in the source folder and its size.
struct CopyRow {
    QString name;
    std::int64_t size = 0;
    bool done = false; // spanning: on a disk
};

// The row of the largest file still to copy (the first of equal ones), or -1 when none is left.
int LargestRemaining(const std::vector<CopyRow> &rows);
// The row of the largest file still to copy that fits `freeBytes` (the first of equal ones); -1 when
// files are left but none fits; -2 when none is left.
int LargestFitting(const std::vector<CopyRow> &rows, std::int64_t freeBytes);

// A progress bar's range and position for byte counts of any size, both within a signed 32-bit int.
struct ProgressSteps {
    int maximum = 0;
    int value = 0;
};
ProgressSteps ScaleProgress(std::int64_t doneBytes, std::int64_t totalBytes);

// What copies to fixed drives have changed, so that they can be put back as they were, together,
// even after a crash (InstallJournal). One install gives the same transaction to each of its
// CopyFiles calls and commits it once every call has completed; a call that does not complete puts
// back all of it. The first call's target folder is the transaction's root: the backup folder lies
// in it, and no later call may reach a folder below it through a link. A transaction that goes
// without being committed or put back is put back then, on that thread.
class CopyTransaction {
public:
    // `registerFolder`: where the transaction notes its backup folder, so that the next start can
    // find it after a crash (RecoverInterruptedInstalls); empty for no note.
    explicit CopyTransaction(QString registerFolder = {});
    ~CopyTransaction();
    CopyTransaction(const CopyTransaction &) = delete;
    CopyTransaction &operator=(const CopyTransaction &) = delete;

    // Every call has completed: the journal goes, then the saved entries; what was copied stays.
    void Commit();
    // The backup folder (with a trailing separator) once made; empty before.
    QString BackupDir() const { return journal_.Folder(); }

private:
    friend class CopyEngine;

    // Starts a call into `targetDir`; the first one fixes the root.
    void BeginCall(const QString &targetDir);
    // The journal, begun at the first copy to a fixed drive (after putting back what an install that
    // crashed there left). False when its backup folder cannot be made.
    bool BeginJournal();
    // Puts back everything; the names not put back.
    QStringList PutBack(const std::function<void()> &between);

    const QString registerFolder_;
    QString root_;
    InstallJournal journal_;
    QSet<QString> recorded_;  // targets the journal names
    QStringList madeFolders_; // folders made and not yet in the journal
    int calls_ = 0;
};

class CopyEngine {
public:
    // `registerFolder` is where the transactions of the one-call form note their backup folders.
    CopyEngine(CopyObserver &observer, DriveTable &drives, CopyTexts texts, QString registerFolder = {});
    CopyEngine(const CopyEngine &) = delete;
    CopyEngine &operator=(const CopyEngine &) = delete;

    // Copies the files of `sourceDir` that match `masks` (separated by ";") into `targetDir`. A mask
    // that names a picture extension (".BMP", ".JPG", ".JPEG", ".JPE" or ".PNG", in capitals) copies
    // only the pictures that the source folder's sequence file uses. Empty files are never copied.
    // This form is a transaction of its own.
    CopyOutcome CopyFiles(const QString &sourceDir, const QString &targetDir, const QString &masks);
    // The same as one step of `transaction`: what it writes is recorded there, and when it does not
    // complete, everything the transaction recorded is put back. The caller commits.
    CopyOutcome CopyFiles(const QString &sourceDir, const QString &targetDir, const QString &masks,
                          CopyTransaction &transaction);

    // The stop button: asks whether to stop; on Yes the file under way is cut short, the copy ends
    // and is put back, and MsgStopped is raised for the page to show. No leaves the copy as it was.
    // Does nothing while no copy runs or once the copy is ending.
    void Stop();

    // What the last call gathered and did, for the page and for tests.
    const std::vector<CopyRow> &ToCopy() const { return rows_; }
    const QStringList &UsedPictureNames() const { return usedPictures_.Names(); }
    std::int64_t TotalBytes() const { return totalBytes_; }
    std::int64_t DoneBytes() const { return doneBytes_; }
    QString BackupDir() const { return backupDir_; } // the last call's; empty when it was not made
    bool Copying() const { return copying_; }

private:
    enum class FileCopy { Copied, DidNotFit, Stopped };

    CopyOutcome RunCall();
    void LoadUsedPictures();
    CopyOutcome RunCopy();
    void GatherFiles();
    void GatherMask(const QString &mask);
    CopyOutcome CopyToFixedDrive();
    FileCopy CopyOneFile(int row);
    // Notes the call's targets in the journal and keeps the entries standing there.
    bool KeepTargets();
    [[noreturn]] void CopyFailed(const QString &name, const QString &reason) const;
    [[noreturn]] void CopyFailedWithErrno(const QString &name) const;
    // Puts back what the running call's transaction recorded; the names not put back.
    QStringList PutBack();
    QString NotRestoredText(const QStringList &names) const;
    // A copy of the call on the worker; refused without a try once the user stopped.
    CopyResult RunWorker(const QString &name, Durability durability);
    // Refuses a target folder reached through a link below the transaction's root.
    void RefuseLinkedFolders() const;
    // The folders missing down to `folder`, the topmost first.
    static QStringList MissingFolders(const QString &folder);
    static void MakeFolders(const QString &folder);
    // Makes the target folder and the missing ones above it as the transaction's.
    void MakeTargetFolders();

    CopyOutcome CopyToRemovableDrive();
    bool CopyNextToDisk();
    bool CopyFileToDisk(int row);
    bool MakeTargetFolderOnDisk(const QString &name);
    // Flushes the disk in the drive when files were written on it since the last flush; a failure
    // asks to retry (`name`: the last file written). False when the user gave up.
    bool FlushDisk();
    QString CantWriteText(const QString &name) const;
    BoxButton AskDisk(CopyBox box, const QString &text, unsigned buttons, BoxButton defaultButton);
    void GiveUp(CopyOutcome outcome);

    void ShowProgress();
    void ProcessMessages();
    // ProcessMessages, unless the last was a moment ago.
    void LetMessagesThrough();

    CopyObserver &observer_;
    DriveTable &drives_;
    const CopyTexts texts_;
    const QString registerFolder_;

    TCopyThread worker_;
    // The running call.
    QString sourceDir_, targetDir_, masks_, backupDir_, driveRoot_;
    QString unflushedName_; // spanning: the last file written on the disk since it was flushed
    QString sourceFile_, targetFile_;
    std::vector<CopyRow> rows_;
    UsedPictures usedPictures_;
    CopyTransaction *transaction_ = nullptr;
    std::int64_t totalBytes_ = 0;
    std::int64_t doneBytes_ = 0;
    bool keepCopying_ = false;
    bool stopped_ = false; // the user confirmed the stop
    bool copying_ = false;
    QElapsedTimer sinceMessages_;                 // since messages were last let through
    CopyOutcome ending_ = CopyOutcome::Completed; // why the spanning copy ended
};

} // namespace zanto
