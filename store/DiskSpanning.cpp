// The copy engine's copy to a removable drive: every file whole on one disk, the largest first,
// each disk filled with the largest remaining files that fit, then the user is asked for another.
#include "CopyEngine.h"

#include "Drives.h"
#include "FileSystem.h"
#include "WizError.h"

#include <QDir>

namespace zanto {

// The comparison is strict and starts from 0, so the earlier of two equal rows wins and a row of
// size 0 is passed over; -1 means that no row with bytes is left to copy.
int LargestRemaining(const std::vector<CopyRow> &rows) {
    std::int64_t best = 0;
    int result = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].done && rows[i].size > best) {
            best = rows[i].size;
            result = static_cast<int>(i);
        }
    }
    return result;
}

// Tells two failures apart: -1 when files remain but none fits, -2 when none remains. With open
// rows of 700, 300 and 200 bytes, 500 free bytes give the row of 300 and 100 free bytes give -1.
int LargestFitting(const std::vector<CopyRow> &rows, std::int64_t freeBytes) {
    std::int64_t best = 0;
    int result = -1;
    bool anyLeft = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CopyRow &row = rows[i];
        if (row.done || row.size < 1)
            continue;
        anyLeft = true;
        if (row.size <= freeBytes && row.size > best) {
            best = row.size;
            result = static_cast<int>(i);
        }
    }
    return anyLeft ? result : -2;
}

CopyOutcome CopyEngine::CopyToRemovableDrive() {
    observer_.ShowActivity(texts_.MsgCopyFile);
    ending_ = CopyOutcome::Stopped; // unless a question is declined first
    unflushedName_.clear();
    while (keepCopying_) {
        ProcessMessages();
        if (!CopyNextToDisk())
            break;
    }
    // What is on the disk is on it for good before the copy says it is done or gives up.
    if (!FlushDisk())
        return CopyOutcome::GaveUp;
    if (LargestRemaining(rows_) >= 0)
        return ending_;
    return stopped_ ? CopyOutcome::Stopped : CopyOutcome::Completed;
}

bool CopyEngine::CopyNextToDisk() {
    ProcessMessages();
    if (!keepCopying_)
        return false;
    const int largest = LargestRemaining(rows_);
    if (largest < 0)
        return false; // every file is on a disk
    std::int64_t disk = drives_.TotalBytes(driveRoot_);
    while (disk < 1) {
        if (AskDisk(CopyBox::InsertDisk, texts_.MsgInsert, BoxOk | BoxCancel, BoxOk) != BoxOk) {
            GiveUp(CopyOutcome::GaveUp);
            return false;
        }
        disk = drives_.TotalBytes(driveRoot_);
    }
    const CopyRow &row = rows_[static_cast<std::size_t>(largest)];
    if (row.size > disk) {
        BoxRequest request;
        request.caption = texts_.MsgCantCopy;
        request.text = FillPlaceholders(texts_.MsgTooBig, {row.name});
        request.buttons = BoxOk;
        request.icon = BoxIcon::None;
        observer_.Ask(CopyBox::TooBig, request);
        GiveUp(CopyOutcome::DidNotFit);
        return false;
    }
    int fitting = LargestFitting(rows_, drives_.FreeBytes(driveRoot_));
    while (fitting < 0) {
        if (fitting == -2) {
            keepCopying_ = false;
            return false;
        }
        // The user may take this disk out once asked for another.
        if (!FlushDisk())
            return false;
        if (AskDisk(CopyBox::DiskFull, texts_.MsgInsert, BoxOk | BoxAbort, BoxOk) == BoxAbort) {
            GiveUp(CopyOutcome::GaveUp);
            return false;
        }
        const std::int64_t freeBytes = drives_.FreeBytes(driveRoot_);
        ProcessMessages();
        fitting = LargestFitting(rows_, freeBytes);
    }
    return CopyFileToDisk(fitting);
}

bool CopyEngine::CopyFileToDisk(int row) {
    ProcessMessages();
    if (!keepCopying_)
        return false;
    const QString name = rows_[static_cast<std::size_t>(row)].name;
    doneBytes_ += rows_[static_cast<std::size_t>(row)].size;
    ShowProgress();
    observer_.ShowFileName(name);
    if (!MakeTargetFolderOnDisk(name))
        return false;
    ProcessMessages();
    // The row is done only once its file is on the disk; a failed write is offered again. The disk
    // is flushed as a whole before another is asked for.
    while (!RunWorker(name, Durability::FlushedLater).copied) {
        if (!keepCopying_)
            return false; // stopped while it was being written
        if (AskDisk(CopyBox::CantWrite, CantWriteText(name), BoxAbort | BoxRetry, BoxRetry) == BoxAbort) {
            GiveUp(CopyOutcome::GaveUp);
            ProcessMessages();
            return false;
        }
        if (!MakeTargetFolderOnDisk(name))
            return false;
        ProcessMessages();
    }
    rows_[static_cast<std::size_t>(row)].done = true;
    unflushedName_ = name;
    return true;
}

bool CopyEngine::FlushDisk() {
    if (unflushedName_.isEmpty())
        return true;
    while (!FlushFileSystem(targetDir_)) {
        if (AskDisk(CopyBox::CantWrite, CantWriteText(unflushedName_), BoxAbort | BoxRetry, BoxRetry) ==
            BoxAbort) {
            GiveUp(CopyOutcome::GaveUp);
            unflushedName_.clear();
            return false;
        }
    }
    unflushedName_.clear();
    return true;
}

// Success is judged by whether the folder exists afterwards, not by what MakeFolders reports; the
// attempt is repeated until it does or the user aborts, which gives up the whole run.
bool CopyEngine::MakeTargetFolderOnDisk(const QString &name) {
    MakeFolders(targetDir_);
    ProcessMessages();
    while (!DirectoryExists(targetDir_)) {
        if (AskDisk(CopyBox::CantWrite, CantWriteText(name), BoxAbort | BoxRetry, BoxRetry) == BoxAbort) {
            GiveUp(CopyOutcome::GaveUp);
            ProcessMessages();
            return false;
        }
        MakeFolders(targetDir_);
        ProcessMessages();
    }
    return true;
}

QString CopyEngine::CantWriteText(const QString &name) const {
    return FillPlaceholders(texts_.MsgCantWrite, {name, QDir::toNativeSeparators(driveRoot_)});
}

BoxButton CopyEngine::AskDisk(CopyBox box, const QString &text, unsigned buttons, BoxButton defaultButton) {
    BoxRequest request;
    request.caption = texts_.MsgTitle;
    request.text = text;
    request.buttons = buttons;
    request.icon = BoxIcon::None;
    request.defaultButton = defaultButton;
    return observer_.Ask(box, request);
}

// Clearing keepCopying_ ends the loop in CopyToRemovableDrive, which returns this outcome if a
// file is left.
void CopyEngine::GiveUp(CopyOutcome outcome) {
    keepCopying_ = false;
    ending_ = outcome;
}

} // namespace zanto
