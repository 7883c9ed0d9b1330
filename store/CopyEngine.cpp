// The copy engine's gathering and its copy to a fixed drive, with backup and rollback.
#include "CopyEngine.h"

#include "Drives.h"
#include "FileFormat.h"
#include "FileSystem.h"
#include "SaverStore.h"
#include "SequenceFile.h"
#include "WizError.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <limits>

namespace zanto {

namespace {

const QString UsedPicturesFile = SequenceFileName;
const QString BackupFolderPrefix = QStringLiteral("ZANTOWiz-backup-");
const QString PictureMaskMark = QStringLiteral(".BMP");

// Takes the text up to the first separator off `text`; both parts trimmed of characters 0 to 32.
QString TakeFirst(QString &text, QChar separator) {
    auto trimmed = [](const QString &part) {
        qsizetype begin = 0;
        qsizetype end = part.size();
        while (begin < end && part[begin].unicode() <= 32)
            ++begin;
        while (end > begin && part[end - 1].unicode() <= 32)
            --end;
        return part.mid(begin, end - begin);
    };
    const qsizetype at = text.indexOf(separator);
    const QString head = trimmed(at < 0 ? text : text.left(at));
    text = at < 0 ? QString() : trimmed(text.mid(at + 1));
    return head;
}

} // namespace

ProgressSteps ScaleProgress(std::int64_t doneBytes, std::int64_t totalBytes) {
    if (totalBytes <= 0)
        return {};
    const std::int64_t done = std::clamp<std::int64_t>(doneBytes, 0, totalBytes);
    constexpr std::int64_t largest = std::numeric_limits<int>::max();
    const std::int64_t divisor = (totalBytes - 1) / largest + 1; // the fewest bytes per step that fit
    return {static_cast<int>(totalBytes / divisor), static_cast<int>(done / divisor)};
}

CopyEngine::CopyEngine(CopyObserver &observer, DriveTable &drives, CopyTexts texts, QString tempFolder)
    : observer_(observer), drives_(drives), texts_(std::move(texts)), tempFolder_(std::move(tempFolder)) {}

CopyOutcome CopyEngine::CopyFiles(const QString &sourceDir, const QString &targetDir, const QString &masks) {
    observer_.ShowActivity(QString());
    observer_.ShowFileName(QString());
    observer_.ShowProgress(0, 0);
    sourceDir_ = WithTrailingSeparator(sourceDir);
    targetDir_ = WithTrailingSeparator(targetDir);
    masks_ = masks;
    keepBackup_ = false;
    backupDir_ = CreatePrivateFolder(tempFolder_, BackupFolderPrefix);
    ProcessMessages();
    MakeFolders(targetDir_);

    // Whatever the outcome, the call ends with its backup folder gone, unless it still holds files
    // that a rollback could not put back.
    struct EndOfCall {
        CopyEngine &engine;
        ~EndOfCall() {
            engine.copying_ = false;
            if (!engine.keepBackup_)
                engine.RemoveBackupFolder();
        }
    } endOfCall{*this};

    keepCopying_ = true;
    stopped_ = false;
    copying_ = true;
    ProcessMessages();
    observer_.BringToFront();
    ProcessMessages();
    if (masks_.contains(PictureMaskMark, Qt::CaseSensitive))
        LoadUsedPictures();
    return RunCopy();
}

void CopyEngine::Stop() {
    if (!copying_ || !keepCopying_)
        return; // nothing to stop, or already ending
    if (observer_.Ask(CopyBox::StopIt, YesNoQuestion(texts_.MsgSure, texts_.MsgStopIt)) != BoxYes)
        return; // a No never takes back an earlier Yes
    keepCopying_ = false;
    stopped_ = true;
    throw WizError(texts_.MsgStopped);
}

void CopyEngine::LoadUsedPictures() {
    usedPictures_ = GatherUsedPictures(sourceDir_ + UsedPicturesFile);
}

CopyOutcome CopyEngine::RunCopy() {
    totalBytes_ = 0;
    doneBytes_ = 0;
    rows_.clear();
    copied_.clear();
    copiedIndex_.clear();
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
        GatherMask(TakeFirst(masks, QLatin1Char(';')));
        ProcessMessages();
    }
    ShowProgress();
}

void CopyEngine::GatherMask(const QString &mask) {
    const bool picturesOnly = mask.contains(PictureMaskMark, Qt::CaseSensitive);
    observer_.ShowActivity(texts_.MsgPrepareFile);
    if (mask.isEmpty())
        return;
    for (const FoundEntry &entry : FindFiles(sourceDir_, mask, FileAttrAnyFile)) {
        // Folders and empty files have no size; unused pictures stay behind.
        if (entry.size > 0 && (!picturesOnly || usedPictures_.Contains(entry.name))) {
            rows_.push_back({entry.name, entry.size, false});
            totalBytes_ += entry.size;
        }
        ProcessMessages();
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
        ProcessMessages();
        if (!keepCopying_) {
            FinishRollback();
            return CopyOutcome::Stopped;
        }
        if (!CopyOneFile(row)) {
            FinishRollback();
            return CopyOutcome::DidNotFit;
        }
    }
    // A stop during the last file leaves a complete copy, but the caller should not go on.
    return stopped_ ? CopyOutcome::Stopped : CopyOutcome::Completed;
}

bool CopyEngine::CopyOneFile(int row) {
    const QString name = rows_[static_cast<std::size_t>(row)].name;
    const std::int64_t size = rows_[static_cast<std::size_t>(row)].size;
    if (size > drives_.FreeBytes(driveRoot_)) {
        BoxRequest request;
        request.caption = texts_.MsgError;
        request.text = texts_.MsgNotEnougf;
        request.buttons = BoxOk;
        request.icon = BoxIcon::None;
        observer_.Ask(CopyBox::DoesNotFit, request);
        return false;
    }
    doneBytes_ += size;
    ShowProgress();
    observer_.ShowFileName(name);
    // A name gathered twice (by two masks) keeps the backup of the file that was there before the call.
    const bool firstTime = !copiedIndex_.contains(name);
    if (firstTime) {
        copiedIndex_.insert(name, static_cast<int>(copied_.size()));
        copied_.push_back({name, false, false});
    }
    const int entry = copiedIndex_.value(name);
    ProcessMessages();

    const QString target = targetDir_ + name;
    if (firstTime && FileExists(target)) {
        // A write-protected file is not replaced; its backup could not be removed afterwards either.
        if (IsReadOnly(target))
            FailAfterRollback(name, qt_error_string(EACCES));
        if (backupDir_.isEmpty())
            FailAfterRollback(name, QString());
        const CopyResult saved = TCopyThread::CopyAndWait(target, backupDir_ + name);
        if (!saved.copied)
            FailAfterRollback(name, saved.error);
        copied_[static_cast<std::size_t>(entry)].backedUp = true;
    }
    const CopyResult result = RunWorker(name);
    if (!result.copied)
        FailAfterRollback(name, result.error);
    copied_[static_cast<std::size_t>(entry)].written = true;
    ProcessMessages();
    return true;
}

CopyResult CopyEngine::RunWorker(const QString &name) {
    sourceFile_ = sourceDir_ + name;
    targetFile_ = targetDir_ + name;
    return TCopyThread::CopyAndWait(sourceFile_, targetFile_);
}

QStringList CopyEngine::Rollback() {
    QStringList notRestored;
    for (const CopiedFile &file : copied_) {
        if (!file.written)
            continue; // a failed copy left the target as it was
        const QString target = targetDir_ + file.name;
        const bool restored = file.backedUp ? TCopyThread::CopyAndWait(backupDir_ + file.name, target).copied
                                            : DeleteFile(target);
        if (!restored)
            notRestored.append(file.name);
        ProcessMessages();
    }
    copied_.clear();
    copiedIndex_.clear();
    return notRestored;
}

void CopyEngine::FinishRollback() {
    const QStringList notRestored = Rollback();
    if (!notRestored.isEmpty()) {
        keepBackup_ = true;
        throw WizError(NotRestoredText(notRestored));
    }
    const int code = RemoveBackupFolder();
    if (code != 0)
        throw WizError(InOutErrorText(code));
}

void CopyEngine::FailAfterRollback(const QString &name, const QString &reason) {
    QString text = FillPlaceholders(texts_.MsgCopyFailed, {name});
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    const QStringList notRestored = Rollback();
    if (!notRestored.isEmpty()) {
        keepBackup_ = true;
        text += QLatin1Char('\n') + NotRestoredText(notRestored);
    }
    throw WizError(text);
}

QString CopyEngine::NotRestoredText(const QStringList &names) const {
    return FillPlaceholders(texts_.MsgNotRestored,
                            {names.join(QStringLiteral(", ")), QDir::toNativeSeparators(backupDir_)});
}

int CopyEngine::RemoveBackupFolder() {
    if (backupDir_.isEmpty())
        return 0;
    for (const FoundEntry &entry : FindFiles(backupDir_, QStringLiteral("*.*"), FileAttrAnyFile))
        DeleteFile(backupDir_ + entry.name);
    const int code = RemoveFolder(backupDir_);
    return code == 2 ? 0 : code; // already gone
}

void CopyEngine::MakeFolders(const QString &folder) {
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty() || DirectoryExists(path))
        return;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        MakeFolders(path.left(slash));
    CreateFolder(path);
}

void CopyEngine::ShowProgress() {
    observer_.ShowProgress(doneBytes_, totalBytes_);
}

} // namespace zanto
