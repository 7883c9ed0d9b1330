#pragma once
// The copy engine: copies the files of a source folder that match a list of masks into a target
// folder, each file on a worker thread of its own (TCopyThread).
//
// On a fixed, network or RAM drive every target file about to be overwritten is first saved into a
// backup folder made for this call alone, private to the user, under the temporary folder; a copy
// that does not complete (a stop, a file that does not fit, a failed copy) puts the target folder
// back as it was. On a removable drive the files are spread over as many disks as they need, each
// whole on one disk, the largest first; nothing is rolled back there.
//
// The engine has no window. It shows what it does, and asks its questions, through a CopyObserver
// (the copy page), and reads nothing program-wide: its texts, the drive table and the temporary
// folder are given to it.
//
// Thread: the user-interface thread only. While a worker copies, the engine waits in a local event
// loop and, between its steps, lets the observer process messages; the page's stop button (Stop)
// therefore runs nested inside CopyFiles.
//
// Errors (WizError with a catalogue text): MsgReadOnly for a CD-ROM target; MsgDirNotExists for a
// drive that does not exist or cannot be told; MsgCopyFailed when a file could not be saved or copied
// on a fixed drive (after the rollback); MsgNotRestored when a rollback could not put every file back
// (the backup folder is then kept and named); the input/output error text when the backup folder of
// a rollback cannot be removed. Stop raises MsgStopped when the user confirms.
#include "CopyThread.h"
#include "Dialogs.h"
#include "SequenceFile.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace zanto {

class DriveTable;

// The catalogue texts the engine shows (section "COMMON").
struct CopyTexts {
    QString MsgCopyFile, MsgPrepareFile, MsgNotEnougf, MsgCopyAnyHow, MsgReadOnly, MsgDirNotExists, MsgError,
        MsgInsert, MsgCantCopy, MsgTooBig, MsgCantWrite, MsgStopIt, MsgStopped, MsgSure;
    QString MsgCopyFailed;  // "%s": the file that could not be copied
    QString MsgNotRestored; // "%s": the files not put back, "%s": the folder that keeps their saved copies
};

// How a CopyFiles call ended, when it did not raise an error.
enum class CopyOutcome {
    Completed, // every file is in the target folder, or on a disk
    Stopped,   // the user stopped it (during the last file: every file was copied all the same)
    Declined,  // the user declined to copy with too little free space; nothing was copied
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

class CopyEngine {
public:
    // `tempFolder` is the folder under which each call makes its backup folder.
    CopyEngine(CopyObserver &observer, DriveTable &drives, CopyTexts texts, QString tempFolder);
    CopyEngine(const CopyEngine &) = delete;
    CopyEngine &operator=(const CopyEngine &) = delete;

    // Copies the files of `sourceDir` that match `masks` (separated by ";") into `targetDir`. When
    // the masks contain ".BMP" only the bitmaps that the source folder's sequence file uses are
    // copied. Empty files are never copied.
    CopyOutcome CopyFiles(const QString &sourceDir, const QString &targetDir, const QString &masks);

    // The stop button: asks whether to stop; on Yes the copy ends before its next file (the file
    // being copied is completed) and MsgStopped is raised for the page to show. No leaves the copy
    // as it was. Does nothing while no copy runs or once the copy is ending.
    void Stop();

    // What the last call gathered and did, for the page and for tests.
    const std::vector<CopyRow> &ToCopy() const { return rows_; }
    const QStringList &UsedPictureNames() const { return usedPictures_.Names(); }
    std::int64_t TotalBytes() const { return totalBytes_; }
    std::int64_t DoneBytes() const { return doneBytes_; }
    QString BackupDir() const { return backupDir_; } // the last call's; empty when it was not made
    bool Copying() const { return copying_; }

private:
    // A file of the copied list: one this call began to write into the target folder.
    struct CopiedFile {
        QString name;
        bool backedUp = false; // an older file was saved into the backup folder
        bool written = false;  // the new file reached the target folder
    };

    void LoadUsedPictures();
    CopyOutcome RunCopy();
    void GatherFiles();
    void GatherMask(const QString &mask);
    CopyOutcome CopyToFixedDrive();
    bool CopyOneFile(int row); // false when the file does not fit
    QStringList Rollback();
    void FinishRollback();
    [[noreturn]] void FailAfterRollback(const QString &name, const QString &reason);
    QString NotRestoredText(const QStringList &names) const;
    CopyResult RunWorker(const QString &name);
    int RemoveBackupFolder(); // 0, or the system's error code
    static void MakeFolders(const QString &folder);

    CopyOutcome CopyToRemovableDrive();
    bool CopyNextToDisk();
    bool CopyFileToDisk(int row);
    bool MakeTargetFolderOnDisk(const QString &name);
    QString CantWriteText(const QString &name) const;
    BoxButton AskDisk(CopyBox box, const QString &text, unsigned buttons, BoxButton defaultButton);
    void GiveUp(CopyOutcome outcome);

    void ShowProgress();
    void ProcessMessages() { observer_.ProcessMessages(); }

    CopyObserver &observer_;
    DriveTable &drives_;
    const CopyTexts texts_;
    const QString tempFolder_;

    // The running call.
    QString sourceDir_, targetDir_, masks_, backupDir_, driveRoot_;
    QString sourceFile_, targetFile_;
    std::vector<CopyRow> rows_;
    UsedPictures usedPictures_;
    std::vector<CopiedFile> copied_;
    QHash<QString, int> copiedIndex_; // name -> entry of copied_
    std::int64_t totalBytes_ = 0;
    std::int64_t doneBytes_ = 0;
    bool keepCopying_ = false;
    bool stopped_ = false; // the user confirmed the stop
    bool copying_ = false;
    bool keepBackup_ = false;
    CopyOutcome ending_ = CopyOutcome::Completed; // why the spanning copy ended
};

} // namespace zanto
