// The copy engine's gathering, its copy to a fixed drive with backups, and the transaction that
// puts back what its copies changed.
#include "CopyEngine.h"

#include "Drives.h"
#include "FileFormat.h"
#include "FileSystem.h"
#include "PictureKinds.h"
#include "SequenceFile.h"
#include "WizError.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <iterator>
#include <limits>

namespace zanto {

namespace {

const QString UsedPicturesFile = SequenceFileName;
// Between the files of a run, messages are let through this often: well within a frame, so the page
// repaints and answers, without a round trip through the event loop for each small file.
constexpr qint64 MessageIntervalMs = 5;

} // namespace

ProgressSteps ScaleProgress(std::int64_t doneBytes, std::int64_t totalBytes) {
    // Leaves range and position at 0, and keeps the divisor below from being worked out for an
    // empty total.
    if (totalBytes <= 0)
        return {};
    const std::int64_t done = std::clamp<std::int64_t>(doneBytes, 0, totalBytes);
    constexpr std::int64_t largest = std::numeric_limits<int>::max();
    // Rounds the division up. A total of 2147483647 gives divisor 1 and is shown byte for byte;
    // 2147483648 gives divisor 2 and a maximum of 1073741824. Both values use the same divisor, so
    // a finished copy lands exactly on the maximum.
    const std::int64_t divisor = (totalBytes - 1) / largest + 1; // the fewest bytes per step that fit
    return {static_cast<int>(totalBytes / divisor), static_cast<int>(done / divisor)};
}

// ---- The transaction

CopyTransaction::CopyTransaction(QString registerFolder) : registerFolder_(std::move(registerFolder)) {}

CopyTransaction::~CopyTransaction() {
    PutBack({});
}

void CopyTransaction::Commit() {
    journal_.Commit();
    recorded_.clear();
    madeFolders_.clear();
}

void CopyTransaction::BeginCall(const QString &targetDir) {
    ++calls_;
    if (root_.isEmpty())
        root_ = targetDir;
}

bool CopyTransaction::BeginJournal() {
    if (journal_.Begun())
        return true;
    RecoverInstallsIn(root_); // an install that a crash cut short there goes back first
    if (!journal_.Begin(root_, registerFolder_))
        return false;
    for (const QString &folder : std::as_const(madeFolders_))
        journal_.NoteFolder(folder);
    madeFolders_.clear();
    return true;
}

QStringList CopyTransaction::PutBack(const std::function<void()> &between) {
    const QStringList notRestored = journal_.PutBack(between);
    for (auto folder = madeFolders_.crbegin(); folder != madeFolders_.crend(); ++folder)
        RemoveFolder(*folder); // one that now holds something else stays
    madeFolders_.clear();
    recorded_.clear();
    return notRestored;
}

// ---- The engine

CopyEngine::CopyEngine(CopyObserver &observer, DriveTable &drives, CopyTexts texts, QString registerFolder)
    : observer_(observer), drives_(drives), texts_(std::move(texts)),
      registerFolder_(std::move(registerFolder)) {}

CopyOutcome CopyEngine::CopyFiles(const QString &sourceDir, const QString &targetDir, const QString &masks) {
    CopyTransaction own(registerFolder_);
    const CopyOutcome outcome = CopyFiles(sourceDir, targetDir, masks, own);
    if (outcome == CopyOutcome::Completed)
        own.Commit();
    return outcome;
}

CopyOutcome CopyEngine::CopyFiles(const QString &sourceDir, const QString &targetDir, const QString &masks,
                                  CopyTransaction &transaction) {
    observer_.ShowActivity(QString());
    observer_.ShowFileName(QString());
    observer_.ShowProgress(0, 0);
    sourceDir_ = WithTrailingSeparator(sourceDir);
    targetDir_ = WithTrailingSeparator(targetDir);
    masks_ = masks;
    transaction.BeginCall(targetDir_);
    backupDir_ = transaction.BackupDir();
    transaction_ = &transaction;
    keepCopying_ = true;
    stopped_ = false;
    copying_ = true;
    struct EndOfCall {
        CopyEngine &engine;
        ~EndOfCall() {
            engine.copying_ = false;
            engine.transaction_ = nullptr;
        }
    } endOfCall{*this};
    return RunCall();
}

CopyOutcome CopyEngine::RunCall() {
    CopyOutcome outcome = CopyOutcome::Completed;
    try {
        ProcessMessages();
        RefuseLinkedFolders();
        MakeTargetFolders();
        RefuseLinkedFolders(); // a dangling link in the way was not made a folder
        ProcessMessages();
        observer_.BringToFront();
        ProcessMessages();
        if (NamesStoredPictureKind(masks_))
            LoadUsedPictures();
        outcome = RunCopy();
    } catch (const WizError &error) {
        // A refused drive or a failed copy: everything the transaction recorded goes back first.
        keepCopying_ = false;
        const QStringList notRestored = PutBack();
        if (notRestored.isEmpty())
            throw;
        throw WizError(error.Text() + QLatin1Char('\n') + NotRestoredText(notRestored));
    }
    if (outcome == CopyOutcome::Completed)
        return outcome;
    keepCopying_ = false;
    const QStringList notRestored = PutBack();
    if (!notRestored.isEmpty())
        throw WizError(NotRestoredText(notRestored));
    return outcome;
}

void CopyEngine::RefuseLinkedFolders() const {
    const QString &root = transaction_->root_;
    if (!targetDir_.startsWith(root))
        return;
    QString folder = root;
    for (const QString &part : targetDir_.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        folder += part;
        // A link, to a folder or to nothing: never entered or made a folder through.
        const unsigned attrs = FileAttributes(folder);
        if (attrs != 0xFFFFFFFFu && (attrs & FileAttrSymLink) != 0)
            throw WizError(FillPlaceholders(texts_.MsgLinkedFolder, {QDir::toNativeSeparators(folder)}));
        folder += QLatin1Char('/');
    }
}

void CopyEngine::Stop() {
    if (!copying_ || !keepCopying_)
        return; // nothing to stop, or already ending
    if (observer_.Ask(CopyBox::StopIt, YesNoQuestion(texts_.MsgSure, texts_.MsgStopIt)) != BoxYes)
        return; // a No never takes back an earlier Yes
    // The flags are set before Cancel, so that when the worker's copy comes back unfinished,
    // CopyOneFile sees a stop and not a failure. The copying loop reads these flags too.
    keepCopying_ = false;
    stopped_ = true;
    worker_.Cancel();
    throw WizError(texts_.MsgStopped);
}

void CopyEngine::LoadUsedPictures() {
    usedPictures_ = GatherUsedPictures(sourceDir_ + UsedPicturesFile);
}

CopyOutcome CopyEngine::RunCopy() {
    totalBytes_ = 0;
    doneBytes_ = 0;
    rows_.clear();
    GatherFiles();
    // The drive is looked at only after gathering, since both ways of copying work from the
    // finished list and its total.
    driveRoot_ = drives_.DriveRoot(targetDir_);
    switch (drives_.TypeOf(driveRoot_)) {
    case DriveType::Removable:
        return CopyToRemovableDrive();
    case DriveType::Fixed:
    case DriveType::Remote:
    case DriveType::RamDisk:
        return CopyToFixedDrive();
    case DriveType::CdRom:
        throw WizError(texts_.MsgReadOnly);
    case DriveType::Unknown:
    case DriveType::NoRootDir:
        break;
    }
    throw WizError(FillPlaceholders(texts_.MsgDirNotExists, {QDir::toNativeSeparators(targetDir_)}));
}

void CopyEngine::GatherFiles() {
    QString masks = masks_;
    while (!masks.isEmpty()) {
        GatherMask(SplitFirst(masks, u';'));
        ProcessMessages();
    }
    ShowProgress();
}

void CopyEngine::GatherMask(const QString &mask) {
    const bool picturesOnly = NamesStoredPictureKind(mask);
    observer_.ShowActivity(texts_.MsgPrepareFile);
    if (mask.isEmpty())
        return;
    for (const FoundEntry &entry : FindFiles(sourceDir_, mask, FileAttrAnyFile | FileAttrDevice)) {
        // Folders and empty files have no size; unused pictures stay behind. A pipe or a device is
        // kept, so that its copy is refused and said, instead of being left out unseen.
        const bool copyable = entry.size > 0 || (entry.attrs & FileAttrDevice) != 0;
        if (copyable && (!picturesOnly || usedPictures_.Contains(entry.name))) {
            rows_.push_back({entry.name, entry.size, false});
            totalBytes_ += entry.size;
        }
        LetMessagesThrough();
    }
}

CopyOutcome CopyEngine::CopyToFixedDrive() {
    if (drives_.FreeBytes(driveRoot_) < totalBytes_ &&
        observer_.Ask(CopyBox::NotEnoughSpace, YesNoQuestion(texts_.MsgNotEnougf, texts_.MsgCopyAnyHow)) !=
            BoxYes)
        return CopyOutcome::Declined;
    observer_.ShowActivity(texts_.MsgCopyFile);
    if (!KeepTargets())
        return CopyOutcome::Stopped;
    const int count = static_cast<int>(rows_.size());
    for (int row = 0; row < count; ++row) {
        LetMessagesThrough();
        if (!keepCopying_)
            return CopyOutcome::Stopped;
        switch (CopyOneFile(row)) {
        case FileCopy::Copied:
            break;
        case FileCopy::DidNotFit:
            return CopyOutcome::DidNotFit;
        case FileCopy::Stopped:
            return CopyOutcome::Stopped;
        }
    }
    // Complete only once every file is on the disk.
    if (count > 0 && !FlushFileSystem(targetDir_))
        CopyFailedWithErrno(rows_.back().name);
    ProcessMessages(); // a stop pressed during the last file is seen
    return stopped_ ? CopyOutcome::Stopped : CopyOutcome::Completed;
}

bool CopyEngine::KeepTargets() {
    CopyTransaction &transaction = *transaction_;
    if (!transaction.BeginJournal())
        CopyFailedWithErrno(rows_.empty() ? QDir::toNativeSeparators(targetDir_) : rows_.front().name);
    backupDir_ = transaction.BackupDir();
    InstallJournal &journal = transaction.journal_;
    // The journal names every target before any of them changes; a target met before in this
    // transaction keeps the entry that stood there first.
    std::vector<std::pair<QString, QString>> keep; // target, where its entry is kept
    for (const CopyRow &row : rows_) {
        const QString target = targetDir_ + row.name;
        if (transaction.recorded_.contains(target))
            continue;
        QString saved;
        if (EntryExists(target)) {
            // A write-protected file is not replaced; its saved name could not be removed either.
            if (IsReadOnlyEntry(target))
                CopyFailed(row.name, qt_error_string(EACCES));
            saved = journal.SavePath(transaction.calls_, row.name);
            if (saved.isEmpty())
                CopyFailedWithErrno(row.name);
            keep.emplace_back(target, saved);
        }
        journal.NoteFile(target, saved);
        transaction.recorded_.insert(target);
        LetMessagesThrough();
    }
    if (!journal.Write())
        CopyFailedWithErrno(rows_.empty() ? QDir::toNativeSeparators(targetDir_) : rows_.front().name);
    for (const auto &[target, saved] : keep) {
        bool moved = false;
        if (!KeepEntryAs(target, saved, moved))
            CopyFailedWithErrno(QFileInfo(target).fileName());
        LetMessagesThrough();
        if (!keepCopying_)
            return false;
    }
    return true;
}

CopyEngine::FileCopy CopyEngine::CopyOneFile(int row) {
    const QString name = rows_[static_cast<std::size_t>(row)].name;
    const std::int64_t size = rows_[static_cast<std::size_t>(row)].size;
    std::int64_t freeBytes = drives_.FreeBytes(driveRoot_);
    if (freeBytes >= 0)
        freeBytes += transaction_->journal_.Bytes(); // the journal's room is given back when it ends
    if (size > freeBytes) {
        BoxRequest request;
        request.caption = texts_.MsgError;
        request.text = texts_.MsgNotEnougf;
        request.buttons = BoxOk;
        request.icon = BoxIcon::None;
        observer_.Ask(CopyBox::DoesNotFit, request);
        return FileCopy::DidNotFit;
    }
    doneBytes_ += size;
    ShowProgress();
    observer_.ShowFileName(name);
    LetMessagesThrough();
    // The whole file system is flushed once the call's files are written.
    const CopyResult result = RunWorker(name, Durability::FlushedLater);
    if (!result.copied) {
        if (stopped_)
            return FileCopy::Stopped;
        CopyFailed(name, result.error);
    }
    LetMessagesThrough();
    return FileCopy::Copied;
}

CopyResult CopyEngine::RunWorker(const QString &name, Durability durability) {
    sourceFile_ = sourceDir_ + name;
    targetFile_ = targetDir_ + name;
    if (!keepCopying_)
        return {};
    return worker_.CopyAndWait(sourceFile_, targetFile_, durability);
}

QStringList CopyEngine::PutBack() {
    return transaction_->PutBack([this] { LetMessagesThrough(); });
}

void CopyEngine::CopyFailedWithErrno(const QString &name) const {
    CopyFailed(name, errno != 0 ? qt_error_string(errno) : QString());
}

// Ends the copy by throwing; RunCall catches the error, puts everything back and passes the text
// on. The system's reason, when there is one, goes on a second line.
void CopyEngine::CopyFailed(const QString &name, const QString &reason) const {
    QString text = FillPlaceholders(texts_.MsgCopyFailed, {name});
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    throw WizError(text);
}

QString CopyEngine::NotRestoredText(const QStringList &names) const {
    return FillPlaceholders(texts_.MsgNotRestored,
                            {names.join(QStringLiteral(", ")), QDir::toNativeSeparators(backupDir_)});
}

QStringList CopyEngine::MissingFolders(const QString &folder) {
    QStringList missing;
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    while (!path.isEmpty() && path != QLatin1String("/") && !DirectoryExists(path)) {
        missing.prepend(path);
        path = path.left(std::max<qsizetype>(path.lastIndexOf(QLatin1Char('/')), 0));
    }
    return missing;
}

void CopyEngine::MakeFolders(const QString &folder) {
    for (const QString &path : MissingFolders(folder))
        CreateFolder(path);
}

void CopyEngine::MakeTargetFolders() {
    CopyTransaction &transaction = *transaction_;
    const QStringList missing = MissingFolders(targetDir_);
    if (missing.isEmpty())
        return;
    if (transaction.journal_.Begun()) {
        // Named in the journal before they are made, so that a crash leaves none behind.
        for (const QString &path : missing)
            transaction.journal_.NoteFolder(path);
        if (!transaction.journal_.Write())
            CopyFailedWithErrno(QDir::toNativeSeparators(targetDir_));
    } else {
        transaction.madeFolders_ << missing;
    }
    for (const QString &path : missing)
        CreateFolder(path);
}

void CopyEngine::ProcessMessages() {
    observer_.ProcessMessages();
    // Restarted after the observer returns, so the time spent handling messages does not count
    // towards the next interval.
    sinceMessages_.start();
}

void CopyEngine::LetMessagesThrough() {
    // A timer that was never started counts as due, so the first call always handles messages.
    if (!sinceMessages_.isValid() || sinceMessages_.elapsed() >= MessageIntervalMs)
        ProcessMessages();
}

void CopyEngine::ShowProgress() {
    observer_.ShowProgress(doneBytes_, totalBytes_);
}

} // namespace zanto
