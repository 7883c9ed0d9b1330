// The copy engine's gathering, its copy to a fixed drive with backups, and the transaction that
// puts back what its copies changed.
#include "CopyEngine.h"

#include "Drives.h"
#include "FileFormat.h"
#include "FileSystem.h"
#include "PictureKinds.h"
#include "SaverStore.h"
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
const QString BackupFolderPrefix = QStringLiteral("ZANTOWiz-backup-");
// Between the files of a run, messages are let through this often: well within a frame, so the page
// repaints and answers, without a round trip through the event loop for each small file.
constexpr qint64 MessageIntervalMs = 5;

} // namespace

ProgressSteps ScaleProgress(std::int64_t doneBytes, std::int64_t totalBytes) {
    if (totalBytes <= 0)
        return {};
    const std::int64_t done = std::clamp<std::int64_t>(doneBytes, 0, totalBytes);
    constexpr std::int64_t largest = std::numeric_limits<int>::max();
    const std::int64_t divisor = (totalBytes - 1) / largest + 1; // the fewest bytes per step that fit
    return {static_cast<int>(totalBytes / divisor), static_cast<int>(done / divisor)};
}

// ---- The transaction

CopyTransaction::CopyTransaction(QString tempFolder) : tempFolder_(std::move(tempFolder)) {}

CopyTransaction::~CopyTransaction() {
    PutBack([](const QString &saved, const QString &target) { return CopyEntryReplace(saved, target); }, {});
    RemoveBackups();
}

void CopyTransaction::Commit() {
    files_.clear();
    byTarget_.clear();
    madeFolders_.clear();
    RemoveBackups();
}

void CopyTransaction::BeginCall() {
    ++calls_;
    if (backupDir_.isEmpty())
        backupDir_ = CreatePrivateFolder(tempFolder_, BackupFolderPrefix);
}

std::size_t CopyTransaction::Record(const QString &target, bool &first) {
    const auto found = byTarget_.constFind(target);
    first = found == byTarget_.cend();
    if (!first)
        return *found;
    files_.push_back({target, QString(), false});
    byTarget_.insert(target, files_.size() - 1);
    return files_.size() - 1;
}

QString CopyTransaction::SavePathFor(const QString &name) {
    if (backupDir_.isEmpty())
        return {};
    // One folder for each call, so that the same name in two target folders never meets.
    const QString folder = backupDir_ + QString::number(calls_) + QLatin1Char('/');
    if (!DirectoryExists(folder) && !CreateFolder(folder))
        return {};
    return folder + name;
}

QStringList CopyTransaction::PutBack(const Restore &restore, const std::function<void()> &between) {
    QStringList notRestored;
    for (auto file = files_.rbegin(); file != files_.rend(); ++file) {
        if (!file->written)
            continue; // a failed copy left the target as it was
        const bool restored =
            file->saved.isEmpty() ? DeleteFile(file->target) : restore(file->saved, file->target);
        if (!restored)
            notRestored.prepend(QFileInfo(file->target).fileName());
        if (between)
            between();
    }
    for (auto folder = madeFolders_.crbegin(); folder != madeFolders_.crend(); ++folder)
        RemoveFolder(*folder); // one that now holds something else stays
    files_.clear();
    byTarget_.clear();
    madeFolders_.clear();
    keepBackups_ = keepBackups_ || !notRestored.isEmpty();
    return notRestored;
}

int CopyTransaction::RemoveBackups() {
    if (backupDir_.isEmpty() || keepBackups_)
        return 0;
    constexpr unsigned everything = FileAttrAnyFile | FileAttrDevice;
    for (const FoundEntry &call : FindFiles(backupDir_, QStringLiteral("*"), everything)) {
        const QString folder = backupDir_ + call.name + QLatin1Char('/');
        for (const FoundEntry &entry : FindFiles(folder, QStringLiteral("*"), everything))
            DeleteFile(folder + entry.name);
        RemoveFolder(folder);
    }
    const int code = RemoveFolder(backupDir_);
    if (code != 0 && code != 2) // already gone is gone
        return code;
    backupDir_.clear();
    return 0;
}

// ---- The engine

CopyEngine::CopyEngine(CopyObserver &observer, DriveTable &drives, CopyTexts texts, QString tempFolder)
    : observer_(observer), drives_(drives), texts_(std::move(texts)), tempFolder_(std::move(tempFolder)) {}

CopyOutcome CopyEngine::CopyFiles(const QString &sourceDir, const QString &targetDir, const QString &masks) {
    CopyTransaction own(tempFolder_);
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
    transaction.BeginCall();
    backupDir_ = transaction.BackupDir();
    ProcessMessages();
    MakeFolders(targetDir_, &transaction.madeFolders_);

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
    return RunCall(transaction);
}

CopyOutcome CopyEngine::RunCall(CopyTransaction &transaction) {
    CopyOutcome outcome = CopyOutcome::Completed;
    try {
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
        if (notRestored.isEmpty()) {
            transaction.RemoveBackups();
            throw;
        }
        throw WizError(error.Text() + QLatin1Char('\n') + NotRestoredText(notRestored));
    }
    if (outcome == CopyOutcome::Completed)
        return outcome;
    keepCopying_ = false;
    const QStringList notRestored = PutBack();
    if (!notRestored.isEmpty())
        throw WizError(NotRestoredText(notRestored));
    const int code = transaction.RemoveBackups();
    if (code != 0)
        throw WizError(InOutErrorText(code));
    return outcome;
}

void CopyEngine::Stop() {
    if (!copying_ || !keepCopying_)
        return; // nothing to stop, or already ending
    if (observer_.Ask(CopyBox::StopIt, YesNoQuestion(texts_.MsgSure, texts_.MsgStopIt)) != BoxYes)
        return; // a No never takes back an earlier Yes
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
    ProcessMessages(); // a stop pressed during the last file is seen
    return stopped_ ? CopyOutcome::Stopped : CopyOutcome::Completed;
}

CopyEngine::FileCopy CopyEngine::CopyOneFile(int row) {
    const QString name = rows_[static_cast<std::size_t>(row)].name;
    const std::int64_t size = rows_[static_cast<std::size_t>(row)].size;
    if (size > drives_.FreeBytes(driveRoot_)) {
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
    CopyTransaction &transaction = *transaction_;
    const QString target = targetDir_ + name;
    // A target met before in this transaction keeps the entry that stood there first.
    bool first = false;
    const std::size_t entry = transaction.Record(target, first);
    LetMessagesThrough();

    if (first && EntryExists(target)) {
        // A write-protected file is not replaced; its saved copy could not be removed afterwards either.
        if (IsReadOnlyEntry(target))
            CopyFailed(name, qt_error_string(EACCES));
        const QString saved = transaction.SavePathFor(name);
        if (saved.isEmpty())
            CopyFailed(name, QString());
        const CopyResult result = Work(target, saved, TCopyThread::Links::Keep);
        if (!result.copied) {
            if (stopped_)
                return FileCopy::Stopped;
            CopyFailed(name, result.error);
        }
        transaction.files_[entry].saved = saved;
    }
    const CopyResult result = RunWorker(name);
    if (!result.copied) {
        if (stopped_)
            return FileCopy::Stopped;
        CopyFailed(name, result.error);
    }
    transaction.files_[entry].written = true;
    LetMessagesThrough();
    return FileCopy::Copied;
}

CopyResult CopyEngine::Work(const QString &source, const QString &target, TCopyThread::Links links) {
    if (!keepCopying_)
        return {};
    return worker_.CopyAndWait(source, target, links);
}

CopyResult CopyEngine::RunWorker(const QString &name) {
    sourceFile_ = sourceDir_ + name;
    targetFile_ = targetDir_ + name;
    return Work(sourceFile_, targetFile_, TCopyThread::Links::Follow);
}

QStringList CopyEngine::PutBack() {
    return transaction_->PutBack(
        [this](const QString &saved, const QString &target) {
            return worker_.CopyAndWait(saved, target, TCopyThread::Links::Keep).copied;
        },
        [this] { LetMessagesThrough(); });
}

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

void CopyEngine::MakeFolders(const QString &folder, QStringList *made) {
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty() || DirectoryExists(path))
        return;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        MakeFolders(path.left(slash), made);
    if (CreateFolder(path) && made != nullptr)
        made->append(path);
}

void CopyEngine::ProcessMessages() {
    observer_.ProcessMessages();
    sinceMessages_.start();
}

void CopyEngine::LetMessagesThrough() {
    if (!sinceMessages_.isValid() || sinceMessages_.elapsed() >= MessageIntervalMs)
        ProcessMessages();
}

void CopyEngine::ShowProgress() {
    observer_.ShowProgress(doneBytes_, totalBytes_);
}

} // namespace zanto
