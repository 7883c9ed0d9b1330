#pragma once
// File and folder routines with the behaviour of the Windows calls they stand in for.
//
// Attributes map as: folder = directory; hidden = name starting with "."; read-only = owner write bit
// clear; a symbolic link carries FileAttrSymLink (so it is never a plain folder); a pipe, socket or
// device (or a link to one) carries FileAttrDevice. Read-only is honoured even when running as root:
// such a file is not deleted, not replaced by a copy, not written.
//
// Every routine here that changes or flushes the disk first asks the fault seam (SetFileFaultHook),
// so tests can make any of them fail, or watch their order; a change made past these routines is not
// seen by it.
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace zanto {

enum FileAttr : unsigned {
    FileAttrReadOnly = 0x01,
    FileAttrHidden = 0x02,
    FileAttrSystem = 0x04,
    FileAttrVolumeId = 0x08,
    FileAttrDirectory = 0x10,
    FileAttrArchive = 0x20,
    FileAttrDevice = 0x40, // a pipe, socket or device: no file whose content can be copied
    FileAttrSymLink = 0x400,
    FileAttrAnyFile = 0x3F,
};

struct FoundEntry {
    QString name;      // file name without folder
    unsigned attrs;    // FileAttr bits
    std::int64_t size; // bytes; 0 for folders
};

// Entries of `folder` whose names match `mask` ("*", "?", letter case ignored; "*.*" matches all).
// An entry with the hidden, system or directory attribute is found only when `attrMask` holds it
// (read-only and archive entries are always found). "." and ".." are never returned. Sorted by name,
// the order a Windows search yields on the usual file systems. A missing folder yields nothing.
std::vector<FoundEntry> FindFiles(const QString &folder, const QString &mask, unsigned attrMask);
bool MatchesMask(const QString &name, const QString &mask);
unsigned FileAttributes(const QString &path); // 0xFFFFFFFF when it does not exist

bool FileExists(const QString &path);      // a file (not a folder)
bool DirectoryExists(const QString &path); // a folder (a link to one counts)
bool IsReadOnly(const QString &path);
// Something stands at the path that is not a folder: a file, a link (even a dangling one), a pipe...
bool EntryExists(const QString &path);
// A regular file whose owner write bit is clear; a link is never one, whatever it leads to.
bool IsReadOnlyEntry(const QString &path);
std::int64_t FileSize(const QString &path); // -1 when missing

// Deletes a file; false for a folder, a read-only file, a missing file or a refusal.
bool DeleteFile(const QString &path);
// When a written file reaches the disk: before it takes its name (the file, then its folder, are
// flushed), or when the caller flushes the whole file system (FlushFileSystem) before relying on it.
enum class Durability { Flushed, FlushedLater };

// Copies, replacing the target unless it is read-only; the target is written beside and renamed
// into place, so a failed copy leaves the old target and no partial file. A link at the target is
// replaced, never written through, so nothing outside the target's folder is written or created.
// The source is opened without waiting and copied only when it is a regular file (a pipe, device or
// socket, or a link to one, fails at once with errno 0), and never beyond the size it had when it
// was opened. `stop`, when it turns true, cuts the copy short within a chunk: the old target stays.
// False on any failure, with errno telling why where the system told. Safe on a worker thread.
bool CopyFileReplace(const QString &source, const QString &target, const std::atomic<bool> *stop = nullptr,
                     Durability durability = Durability::Flushed);
bool RenameFile(const QString &from, const QString &to);
// Makes one folder (the parent must exist). False on failure or when it exists.
bool CreateFolder(const QString &path);
// Makes a new folder that only the user may enter, named `prefix` and a random tail, in `parent`
// (ending with the separator). Returns its path with a trailing separator, or an empty text.
QString CreatePrivateFolder(const QString &parent, const QString &prefix);
// Removes an empty folder. Returns 0 or a Windows error code: 2 missing, 3 parent missing,
// 5 access denied, 145 not empty, 267 not a folder.
int RemoveFolder(const QString &path);
// The Windows error code of a folder removal that failed with the system's `error` (errno).
int RemoveFolderErrorCode(int error);

// Writes a whole file atomically: a temporary beside it, flushed, renamed over it, its folder
// flushed. False on failure, and for a path that is a link or anything but a regular file: it is
// neither written through nor replaced.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes);
// Appends `bytes` whole to the file (made, only for the user, when missing; never through a link),
// then flushes it. On failure the file is as it was.
bool AppendToFile(const QString &path, const QByteArray &bytes);
// Flushes a folder's entries (names made, renamed or removed in it) to the disk.
bool FlushFolder(const QString &folder);
// Flushes everything written to the file system that holds `folder`.
bool FlushFileSystem(const QString &folder);
// Keeps whatever stands at `entry` (a file, or a link as the link) under the new name `saved` on the
// same file system, without taking room: a second name for it, or, where the file system has no
// such names, the entry itself moved (`moved` then tells so). False when neither can be done.
bool KeepEntryAs(const QString &entry, const QString &saved, bool &moved);
// Renames `from` to `to`, replacing what stands there (a link is replaced, not followed).
bool RenameOver(const QString &from, const QString &to);
// A folder that is no link: the path itself is a folder.
bool IsRealFolder(const QString &path);
// Removes the temporary files that writes of this user left in `folder` when they were cut short
// (hidden names of the form a write gives them), or only those of the file `path`. Folders, links
// to folders and other users' files stay. Returns how many were removed.
int RemoveLeftTemporaries(const QString &folder);
int RemoveLeftTemporariesOf(const QString &path);

// The fault seam. The hook is asked before each disk-changing call; true makes that call fail.
// A rename, a link or a copy asks once for each of its two paths (source, then target). A copy also
// asks WriteChunk with its target before each chunk it writes, so it can be made to fail half-way; the
// hook may then be asked on another thread. Flush is asked with the temporary file before it is
// flushed and with a folder before its entries are; FlushAll with the folder whose file system is.
enum class FileOp {
    WriteFile,
    Rename,
    Copy,
    Delete,
    MakeFolder,
    RemoveFolder,
    DriveQuery,
    WriteChunk,
    Flush,
    FlushAll,
    Link,
};
using FileFaultHook = std::function<bool(FileOp op, const QString &path)>;
void SetFileFaultHook(FileFaultHook hook); // empty hook: no faults
bool FileFaultInjected(FileOp op, const QString &path);

// Native folder text with a trailing separator.
QString WithTrailingSeparator(const QString &folder);
// A single file or folder name that stays inside its folder: not empty, not "." or "..", no separator.
bool IsPlainName(const QString &name);

} // namespace zanto
