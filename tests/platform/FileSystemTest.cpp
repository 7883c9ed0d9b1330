// File routines: masks, attributes, read-only honoured as root, copies that fail leave the old
// target, folder removal codes, and the fault seam.
#include "FileSystem.h"
#include "CallSeam.h"
#include "FolderRemoval.h"
#include "ReadOnlyFile.h"
#include "TestDoubles.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <utility>

namespace zanto {
namespace {

using test::MakeFolder;
using test::ReadBytes;
using test::ScopedFileFault;
using test::SetReadOnly;
using test::TempFolder;
using test::WriteBytes;

// One name tried against one mask. Both are UTF-8 bytes, turned into QString before the match.
struct MaskCase {
    const char *name;
    const char *mask;
    bool matches;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MaskCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const MaskCase &c, std::ostream *os) {
    *os << c.name << " ~ " << c.mask;
}

class Mask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Mask, Matches) {
    const MaskCase &c = GetParam();
    // Decoding first makes the accented case one of letters: the two bytes C3 A9 become one
    // letter, which has to match its capital, C3 89, in the mask.
    EXPECT_EQ(MatchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.matches);
}

// A "?" takes exactly one character, so "a?c" refuses "ac" and "?" refuses the empty name. "*.*"
// also takes README, which has no dot. In "abcbc" against "a*bc" the first "bc" leaves two letters
// over, so the star has to grow to "bc" before the end fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mask,
    ::testing::Values(MaskCase{"bird.bmp", "*.BMP", true}, MaskCase{"BIRD.BMP", "*.bmp", true},
                      MaskCase{"README", "*.*", true}, MaskCase{".hidden", "*.*", true},
                      MaskCase{"anything", "*", true}, MaskCase{"a.b.c", "*.c", true},
                      MaskCase{"bird.bmpx", "*.bmp", false}, MaskCase{"bird.bm", "*.bmp", false},
                      MaskCase{"abc", "a?c", true}, MaskCase{"ac", "a?c", false},
                      MaskCase{"abcbc", "a*bc", true}, MaskCase{"abd", "a*c", false},
                      MaskCase{"zanto.scr", "ZANTO.SCR", true}, MaskCase{"ZANTO.SEQ", "ZANTO.SCR", false},
                      MaskCase{"\xC3\xA9t\xC3\xA9.bmp", "\xC3\x89T*", true}, MaskCase{"a", "a**", true},
                      MaskCase{"", "?", false}));

// A folder with one of each kind of entry.
class Folder : public ::testing::Test {
protected:
    // The four pictures have sizes 5, 1, 2 and 3, so a size tells which file was read. Tests below
    // rely on these names, sizes and links; a failed assertion here keeps the test body from
    // running.
    void SetUp() override {
        WriteBytes(dir / "b.bmp", "12345");
        WriteBytes(dir / "A.BMP", "1");
        WriteBytes(dir / ".hidden.bmp", "12");
        WriteBytes(dir / "ro.bmp", "123");
        SetReadOnly(dir / "ro.bmp", true);
        WriteBytes(dir / "note", "");
        MakeFolder(dir / "sub");
        MakeFolder(dir / ".hid");
        ASSERT_TRUE(QFile::link(dir / "sub", dir / "ln"));
        ASSERT_TRUE(QFile::link(dir / "b.bmp", dir / "lf.bmp"));
    }

    // Drops the sizes, so that a whole listing can be compared in one expectation by name,
    // attributes and order.
    static std::vector<std::pair<QString, unsigned>> Listed(const std::vector<FoundEntry> &found) {
        std::vector<std::pair<QString, unsigned>> out;
        for (const FoundEntry &e : found)
            out.emplace_back(e.name, e.attrs);
        return out;
    }

    TempFolder dir;
};

using Entries = std::vector<std::pair<QString, unsigned>>;

TEST_F(Folder, FindFilesMatchesMaskAndSortsByName) {
    // With an attribute mask of 0 the hidden picture is left out, while the read-only file and the
    // link are still listed: those two attributes are reported but do not filter.
    const auto found = FindFiles(dir.Path(), "*.bmp", 0);
    EXPECT_EQ(Listed(found),
              (Entries{{"A.BMP", 0}, {"b.bmp", 0}, {"lf.bmp", FileAttrSymLink}, {"ro.bmp", 1}}));
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[1].size, 5);
    // The link reports the size of the file it leads to, 5 bytes for b.bmp.
    EXPECT_EQ(found[2].size, 5);
    EXPECT_EQ(found[3].size, 3);
}

TEST_F(Folder, FindFilesFiltersHiddenAndFoldersByMask) {
    // Path() ends with a separator. Taking it off checks that the search puts one between folder
    // and name itself.
    const QString noSlash = dir.Path().chopped(1);
    EXPECT_EQ(Listed(FindFiles(noSlash, "*.*", FileAttrAnyFile)),
              (Entries{{".hid", FileAttrHidden | FileAttrDirectory},
                       {".hidden.bmp", FileAttrHidden},
                       {"A.BMP", 0},
                       {"b.bmp", 0},
                       {"lf.bmp", FileAttrSymLink},
                       {"ln", FileAttrDirectory | FileAttrSymLink},
                       {"note", 0},
                       {"ro.bmp", FileAttrReadOnly},
                       {"sub", FileAttrDirectory}}));
    // Without the hidden bit ".hid" is missing although folders are asked for: an entry that is
    // both hidden and a folder needs both bits in the mask.
    EXPECT_EQ(Listed(FindFiles(dir.Path(), "*", FileAttrDirectory)),
              (Entries{{"A.BMP", 0},
                       {"b.bmp", 0},
                       {"lf.bmp", FileAttrSymLink},
                       {"ln", FileAttrDirectory | FileAttrSymLink},
                       {"note", 0},
                       {"ro.bmp", FileAttrReadOnly},
                       {"sub", FileAttrDirectory}}));
    // The reverse of the case before: hidden files come in, but ".hid", "sub" and the link "ln"
    // stay out, as they carry the folder bit.
    EXPECT_EQ(Listed(FindFiles(dir.Path(), "*.*", FileAttrHidden)), (Entries{{".hidden.bmp", FileAttrHidden},
                                                                             {"A.BMP", 0},
                                                                             {"b.bmp", 0},
                                                                             {"lf.bmp", FileAttrSymLink},
                                                                             {"note", 0},
                                                                             {"ro.bmp", FileAttrReadOnly}}));
    // A folder that does not exist gives an empty list, the same answer as a folder without a
    // match.
    EXPECT_TRUE(FindFiles(dir / "missing", "*.*", FileAttrAnyFile).empty());
}

TEST_F(Folder, AttributesAndExistence) {
    EXPECT_EQ(FileAttributes(dir / "b.bmp"), 0u);
    EXPECT_EQ(FileAttributes(dir / "sub"), unsigned(FileAttrDirectory));
    EXPECT_EQ(FileAttributes(dir / "sub/"), unsigned(FileAttrDirectory));
    EXPECT_EQ(FileAttributes(dir / ".hid"), unsigned(FileAttrDirectory | FileAttrHidden));
    EXPECT_EQ(FileAttributes(dir / "ro.bmp"), unsigned(FileAttrReadOnly));
    // A missing entry has all bits set, while a plain file has 0. A caller that tests single bits
    // must rule this value out first, or a missing file would look like a read-only, hidden
    // folder.
    EXPECT_EQ(FileAttributes(dir / "missing"), 0xFFFFFFFFu);

    EXPECT_TRUE(FileExists(dir / "b.bmp"));
    EXPECT_TRUE(FileExists(dir / "lf.bmp"));
    // FileExists is false for a folder, so it cannot tell whether a name is free. Links are
    // followed: "lf.bmp" counts as a file and "ln" as a folder.
    EXPECT_FALSE(FileExists(dir / "sub"));
    EXPECT_FALSE(FileExists(dir / "missing"));
    EXPECT_TRUE(DirectoryExists(dir / "sub"));
    EXPECT_TRUE(DirectoryExists(dir / "ln"));
    EXPECT_FALSE(DirectoryExists(dir / "b.bmp"));
    EXPECT_TRUE(IsReadOnly(dir / "ro.bmp"));
    EXPECT_FALSE(IsReadOnly(dir / "b.bmp"));
    // A missing file is not read-only, in spite of the all-ones attributes it has above.
    EXPECT_FALSE(IsReadOnly(dir / "missing"));
    EXPECT_EQ(FileSize(dir / "b.bmp"), 5);
    EXPECT_EQ(FileSize(dir / "note"), 0);
    // -1 keeps a missing file apart from an empty one, whose size is 0.
    EXPECT_EQ(FileSize(dir / "missing"), -1);
}

TEST_F(Folder, DeleteFileRefusesFoldersReadOnlyAndFaults) {
    EXPECT_FALSE(DeleteFile(dir / "ro.bmp"));
    EXPECT_TRUE(FileExists(dir / "ro.bmp"));
    EXPECT_FALSE(DeleteFile(dir / "sub"));
    EXPECT_FALSE(DeleteFile(dir / "missing"));
    {
        // A hook that returns true makes the operation fail. It looks at the path too, so A.BMP
        // can still be deleted while "note" is refused, and after the block "note" can be deleted
        // as well.
        ScopedFileFault fault(
            [&](FileOp op, const QString &path) { return op == FileOp::Delete && path == dir / "note"; });
        EXPECT_FALSE(DeleteFile(dir / "note"));
        EXPECT_TRUE(FileExists(dir / "note"));
        EXPECT_TRUE(DeleteFile(dir / "A.BMP"));
    }
    EXPECT_TRUE(DeleteFile(dir / "note"));
    EXPECT_FALSE(FileExists(dir / "note"));
    EXPECT_TRUE(DeleteFile(dir / "lf.bmp")); // the link, not what it points at
    EXPECT_TRUE(FileExists(dir / "b.bmp"));
    // A folder is refused above, but a link to a folder is deleted like a file, and the folder
    // behind it stays.
    EXPECT_TRUE(DeleteFile(dir / "ln"));
    EXPECT_TRUE(DirectoryExists(dir / "sub"));
}

TEST_F(Folder, CopyFileReplaceCopiesAndReplaces) {
    EXPECT_TRUE(CopyFileReplace(dir / "b.bmp", dir / "sub/new.bmp"));
    EXPECT_EQ(ReadBytes(dir / "sub/new.bmp"), "12345");
    // The second source is shorter than the file it replaces, 1 byte over 5, so bytes left from
    // the older copy would show in the next check.
    EXPECT_TRUE(CopyFileReplace(dir / "A.BMP", dir / "sub/new.bmp"));
    EXPECT_EQ(ReadBytes(dir / "sub/new.bmp"), "1");
    // The copy of a read-only file is read-only, as a copied attribute would be.
    EXPECT_TRUE(CopyFileReplace(dir / "ro.bmp", dir / "sub/ro.bmp"));
    EXPECT_TRUE(IsReadOnly(dir / "sub/ro.bmp"));
    // Hidden names are listed as well, so a temporary file left by one of the three copies would
    // fail this.
    EXPECT_EQ(QDir(dir / "sub").entryList(QDir::Files | QDir::Hidden), QStringList({"new.bmp", "ro.bmp"}));
}

TEST_F(Folder, FailedCopyLeavesTheOldTarget) {
    WriteBytes(dir / "sub/old.bmp", "old");
    const QString target = dir / "sub/old.bmp";
    // In turn: no source, a folder as source, no folder for the target, a folder as target, and a
    // file copied onto itself. None of them may touch old.bmp, which is checked once at the end
    // for all the failures.
    EXPECT_FALSE(CopyFileReplace(dir / "missing", target));
    EXPECT_FALSE(CopyFileReplace(dir / "sub", target));
    EXPECT_FALSE(CopyFileReplace(dir / "b.bmp", dir / "nofolder/x.bmp"));
    EXPECT_FALSE(CopyFileReplace(dir / "b.bmp", dir / "sub"));
    EXPECT_FALSE(CopyFileReplace(target, target));
    // Both operations are reported with the target's path. The refused rename comes when the new
    // content is already written beside the target, so it also checks that the temporary file is
    // cleaned up.
    for (const FileOp failing : {FileOp::Copy, FileOp::Rename}) {
        ScopedFileFault fault(
            [&](FileOp op, const QString &path) { return op == failing && path == target; });
        EXPECT_FALSE(CopyFileReplace(dir / "b.bmp", target));
    }
    // A write-protected target is refused even for root, whom the permission bits alone would not
    // stop.
    SetReadOnly(target, true);
    EXPECT_FALSE(CopyFileReplace(dir / "b.bmp", target));
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(QDir(dir / "sub").entryList(QDir::Files | QDir::Hidden), QStringList{"old.bmp"});
}

// What stands at the target of a copy: a link is replaced by the copy, never written through, so
// nothing outside the target's folder is written or created; a link copied as a link stays one.
TEST_F(Folder, CopyReplacesALinkAtTheTargetAndNeverWritesThroughIt) {
    TempFolder outside;
    WriteBytes(outside / "victim.txt", "precious");
    ASSERT_TRUE(QFile::link(outside / "victim.txt", dir / "sub/linked.bmp"));
    // This link leads to a file that does not exist. Writing through it would create that file
    // outside the folder, which the check on created.txt would show.
    ASSERT_TRUE(QFile::link(outside / "created.txt", dir / "sub/dangling.bmp"));
    SetReadOnly(outside / "victim.txt", true); // a link is no write-protected file, whatever it leads to

    EXPECT_TRUE(CopyFileReplace(dir / "b.bmp", dir / "sub/linked.bmp"));
    EXPECT_TRUE(CopyFileReplace(dir / "b.bmp", dir / "sub/dangling.bmp"));

    EXPECT_EQ(ReadBytes(outside / "victim.txt"), "precious");
    EXPECT_FALSE(QFileInfo::exists(outside / "created.txt"));
    for (const char *name : {"sub/linked.bmp", "sub/dangling.bmp"}) {
        EXPECT_FALSE(QFileInfo(dir / name).isSymLink()) << name;
        EXPECT_EQ(ReadBytes(dir / name), "12345") << name;
    }
    SetReadOnly(outside / "victim.txt", false);

    // Keeping and putting back a link keeps the link itself.
    ASSERT_TRUE(QFile::link(outside / "victim.txt", dir / "sub/again.bmp"));
    // Starts as true, so the false expected below must have been set by the call.
    bool moved = true;
    EXPECT_TRUE(KeepEntryAs(dir / "sub/again.bmp", dir / "saved", moved));
    EXPECT_FALSE(moved) << "a second name, the link still in place";
    EXPECT_TRUE(QFileInfo(dir / "saved").isSymLink());
    // The target becomes a plain file while "saved" still holds the link. Only then does the
    // rename put the link back, so the round trip is a real one.
    EXPECT_TRUE(CopyFileReplace(dir / "b.bmp", dir / "sub/again.bmp"));
    // Unlike RenameFile, RenameOver replaces what stands at the target. The saved name is gone
    // afterwards.
    EXPECT_TRUE(RenameOver(dir / "saved", dir / "sub/again.bmp"));
    EXPECT_EQ(QFileInfo(dir / "sub/again.bmp").symLinkTarget(), outside / "victim.txt");
    EXPECT_EQ(ReadBytes(outside / "victim.txt"), "precious");
    EXPECT_FALSE(QFileInfo::exists(dir / "saved"));
}

TEST_F(Folder, KeepingAnEntryTakesNoRoomAndFollowsNoLink) {
    bool moved = true;
    // The saved name is the same file: a later copy over the target leaves it as it was.
    EXPECT_TRUE(KeepEntryAs(dir / "b.bmp", dir / "sub/b.saved", moved));
    EXPECT_FALSE(moved);
    struct stat kept, target;
    ASSERT_EQ(::stat(QFile::encodeName(dir / "sub/b.saved").constData(), &kept), 0);
    ASSERT_EQ(::stat(QFile::encodeName(dir / "b.bmp").constData(), &target), 0);
    // Equal inode numbers mean one file with two names: nothing was copied to keep it.
    EXPECT_EQ(kept.st_ino, target.st_ino);
    // This works because a copy puts a new file under the target's name. If it wrote into the
    // existing file, the saved name would change with it and the old content would be lost.
    EXPECT_TRUE(CopyFileReplace(dir / "A.BMP", dir / "b.bmp"));
    EXPECT_EQ(ReadBytes(dir / "sub/b.saved"), "12345");
    // Nothing to keep, a name already taken, or a fault: refused.
    EXPECT_FALSE(KeepEntryAs(dir / "missing", dir / "sub/m", moved));
    EXPECT_FALSE(KeepEntryAs(dir / "A.BMP", dir / "sub/b.saved", moved));
    // The link fault is matched by the path of the entry to keep, not by the new name.
    ScopedFileFault fault(
        [&](FileOp op, const QString &path) { return op == FileOp::Link && path == dir / "A.BMP"; });
    EXPECT_FALSE(KeepEntryAs(dir / "A.BMP", dir / "sub/a.saved", moved));
    EXPECT_FALSE(QFileInfo::exists(dir / "sub/a.saved"));
}

// A source that is no regular file is refused at once, without blocking on it or reading it.
struct SourceCase {
    const char *label;
    const char *source; // made by the test: "fifo", a link to a device, a folder
};

// Names the kind of source in the test output instead of the struct's bytes.
void PrintTo(const SourceCase &c, std::ostream *os) {
    *os << c.label;
}

class UncopyableSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(UncopyableSource, IsRefusedAtOnceAndLeavesTheTarget) {
    TempFolder dir;
    const QString source = dir / "source.bmp";
    const QString kind = QString::fromUtf8(GetParam().source);
    // Any kind other than the two words is taken as a path, and the source becomes a link to it.
    // That is how "/dev/zero" gets its case.
    if (kind == "fifo")
        ASSERT_EQ(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
    else if (kind == "folder")
        MakeFolder(source);
    else
        ASSERT_TRUE(QFile::link(kind, source));
    WriteBytes(dir / "target.bmp", "old");

    QElapsedTimer clock;
    clock.start();
    // Plants an error first, so that the 0 expected below shows that the copy cleared errno and
    // not that it was 0 all along.
    errno = EIO;
    EXPECT_FALSE(CopyFileReplace(source, dir / "target.bmp"));
    EXPECT_EQ(errno, 0) << "no system error to tell";
    // Opening a named pipe for reading normally waits for a writer, and "/dev/zero" has no end. A
    // copy that tried either would hang or run on; two seconds leave room for a slow machine.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(ReadBytes(dir / "target.bmp"), "old");
    // The System filter makes QDir list special files too, so a temporary entry of an unusual kind
    // would also be found.
    EXPECT_TRUE(QDir(dir.Path()).entryList({".*"}, QDir::Files | QDir::Hidden | QDir::System).isEmpty())
        << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(Kinds, UncopyableSource,
                         ::testing::Values(SourceCase{"named pipe", "fifo"},
                                           SourceCase{"link to an endless device", "/dev/zero"},
                                           SourceCase{"folder", "folder"}));

TEST_F(Folder, AStopCutsTheCopyShortAndLeavesTheOldTarget) {
    // 3 << 20 is 3,145,728 bytes, enough that the copy asks for more than one chunk. A file of one
    // chunk would leave no point at which to stop.
    WriteBytes(dir / "big", QByteArray(3 << 20, 'n'));
    WriteBytes(dir / "sub/big", "old");
    std::atomic<bool> stop{false};
    int chunks = 0;
    // The hook returns false each time, so it makes nothing fail: the refusal comes from the stop
    // flag alone. A count of 2 afterwards shows that no further chunk was asked for once the flag
    // was set.
    ScopedFileFault second([&](FileOp op, const QString &) {
        if (op == FileOp::WriteChunk && ++chunks == 2)
            stop = true; // pressed while the first chunk was copied
        return false;
    });
    EXPECT_FALSE(CopyFileReplace(dir / "big", dir / "sub/big", &stop));
    EXPECT_EQ(chunks, 2);
    EXPECT_EQ(ReadBytes(dir / "sub/big"), "old");
    EXPECT_EQ(QDir(dir / "sub").entryList(QDir::Files | QDir::Hidden), QStringList{"big"});
}

TEST_F(Folder, RenameFileNeverReplaces) {
    // An existing target is refused and keeps its content. Code that means to replace a file uses
    // RenameOver instead.
    EXPECT_FALSE(RenameFile(dir / "A.BMP", dir / "b.bmp"));
    EXPECT_EQ(ReadBytes(dir / "b.bmp"), "12345");
    EXPECT_FALSE(RenameFile(dir / "missing", dir / "x"));
    {
        ScopedFileFault fault([](FileOp op, const QString &) { return op == FileOp::Rename; });
        EXPECT_FALSE(RenameFile(dir / "A.BMP", dir / "x"));
    }
    EXPECT_TRUE(RenameFile(dir / "A.BMP", dir / "sub/moved.bmp"));
    EXPECT_EQ(ReadBytes(dir / "sub/moved.bmp"), "1");
    EXPECT_FALSE(FileExists(dir / "A.BMP"));
}

TEST_F(Folder, CreateAndRemoveFolders) {
    EXPECT_TRUE(CreateFolder(dir / "made"));
    EXPECT_TRUE(DirectoryExists(dir / "made"));
    // A folder that is already there counts as a failure, so true means that this call made it.
    // Missing parents are not created either.
    EXPECT_FALSE(CreateFolder(dir / "made"));
    EXPECT_FALSE(CreateFolder(dir / "no/parent"));
    {
        ScopedFileFault fault([](FileOp op, const QString &) { return op == FileOp::MakeFolder; });
        EXPECT_FALSE(CreateFolder(dir / "refused"));
    }
    EXPECT_FALSE(DirectoryExists(dir / "refused"));

    WriteBytes(dir / "full/file", "x");
    // The result is a code, with 0 for success. Here 145 stands for a folder with something in it,
    // 2 for a missing folder, 3 for a missing parent, 267 for a file in its place, and 5, below,
    // for a refusal by the fault hook.
    EXPECT_EQ(RemoveFolder(dir / "full"), 145);
    EXPECT_EQ(RemoveFolder(dir / "missing"), 2);
    EXPECT_EQ(RemoveFolder(dir / "missing/deeper"), 3);
    EXPECT_EQ(RemoveFolder(dir / "b.bmp"), 267);
    {
        ScopedFileFault fault([](FileOp op, const QString &) { return op == FileOp::RemoveFolder; });
        EXPECT_EQ(RemoveFolder(dir / "made"), 5);
    }
    EXPECT_TRUE(DirectoryExists(dir / "made"));
    EXPECT_EQ(RemoveFolder(dir / "made/"), 0);
    EXPECT_FALSE(DirectoryExists(dir / "made"));
}

TEST(FileSystem, WriteFileAtomicallyReplacesWholeOrNothing) {
    TempFolder dir;
    const QString path = dir / "f.txt";
    EXPECT_TRUE(WriteFileAtomically(path, "one"));
    EXPECT_EQ(ReadBytes(path), "one");
    // Qt reports the current user's rights beside the owner's, so both pairs belong in the value
    // that is compared for equality.
    const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    ASSERT_TRUE(QFile::setPermissions(path, perms));
    EXPECT_TRUE(WriteFileAtomically(path, "two"));
    EXPECT_EQ(ReadBytes(path), "two");
    // The new content arrives in a new file, which would have its own default rights. They have to
    // be carried over from the file it replaces.
    EXPECT_EQ(QFile::permissions(path), perms);
    {
        ScopedFileFault fault([](FileOp op, const QString &) { return op == FileOp::Rename; });
        EXPECT_FALSE(WriteFileAtomically(path, "three"));
    }
    EXPECT_FALSE(WriteFileAtomically(dir / "missing/f.txt", "x"));
    SetReadOnly(path, true);
    EXPECT_FALSE(WriteFileAtomically(path, "four"));
    EXPECT_EQ(ReadBytes(path), "two");
    // Three writes failed above: at the rename, for want of a folder, and on the read-only target.
    // None may leave a temporary file.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.txt"});
}

// Every write reaches the disk before its name changes hands: the new file is flushed, then renamed
// over the old one, then the folder is flushed. A refused flush leaves the old file.
TEST(FileSystem, WritesFlushTheFileBeforeTheRenameAndTheFolderAfter) {
    TempFolder dir;
    WriteBytes(dir / "source", "new");
    WriteBytes(dir / "f.txt", "old");
    // The hook gets the folder's path without its trailing separator, so the comparison needs it
    // in that form.
    const QString folder = dir.Path().chopped(1);
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "write");
        std::vector<std::pair<FileOp, QString>> asked;
        {
            ScopedFileFault fault([&](FileOp op, const QString &path) {
                // Leaves out the operations that report the writing itself, so one expected list
                // serves both the write and the copy.
                if (op != FileOp::WriteChunk && op != FileOp::Copy && op != FileOp::WriteFile)
                    asked.emplace_back(op, path == folder || path == dir / "f.txt" ? path : "temp");
                return false;
            });
            EXPECT_TRUE(copy ? CopyFileReplace(dir / "source", dir / "f.txt")
                             : WriteFileAtomically(dir / "f.txt", "new"));
        }
        // The one rename is asked about twice, first with the temporary name and then with the
        // target's, so a fault can be tied to either. The folder's flush comes last because it
        // makes the new name itself durable.
        EXPECT_EQ(asked, (std::vector<std::pair<FileOp, QString>>{{FileOp::Flush, "temp"},
                                                                  {FileOp::Rename, "temp"},
                                                                  {FileOp::Rename, dir / "f.txt"},
                                                                  {FileOp::Flush, folder}}));
        EXPECT_EQ(ReadBytes(dir / "f.txt"), "new");
        WriteBytes(dir / "f.txt", "old");
        {
            // Refuses the flush of the temporary file only. The folder is left out because its
            // flush comes after the rename, when the old content is already gone.
            ScopedFileFault fault(
                [&](FileOp op, const QString &path) { return op == FileOp::Flush && path != folder; });
            EXPECT_FALSE(copy ? CopyFileReplace(dir / "source", dir / "f.txt")
                              : WriteFileAtomically(dir / "f.txt", "new"));
        }
        EXPECT_EQ(ReadBytes(dir / "f.txt"), "old");
        EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"f.txt", "source"}));
    }
    // A copy whose caller flushes the file system later asks for no flush of its own.
    std::vector<FileOp> flushes;
    ScopedFileFault fault([&](FileOp op, const QString &) {
        if (op == FileOp::Flush || op == FileOp::FlushAll)
            flushes.push_back(op);
        return false;
    });
    // The null pointer means that there is no stop flag. With FlushedLater the caller owes the
    // flush: the copy may be lost in a crash until FlushFileSystem has run.
    EXPECT_TRUE(CopyFileReplace(dir / "source", dir / "g.txt", nullptr, Durability::FlushedLater));
    EXPECT_TRUE(flushes.empty());
    EXPECT_TRUE(FlushFileSystem(dir.Path()));
    EXPECT_EQ(flushes, std::vector<FileOp>{FileOp::FlushAll});
}

// The temporary name of a write fits the file system whatever the length of the name written, so
// a name of any length the file system takes can be written, and copied.
class LongName : public ::testing::TestWithParam<int> {};

TEST_P(LongName, CanBeWrittenAndCopied) {
    TempFolder dir;
    // Two-byte letters, with an odd length in bytes made of one ASCII letter first.
    const int bytes = GetParam();
    // For 255 bytes: 255 % 2 gives one "a", and 255 / 2 gives 127 letters of two bytes each, so 1
    // + 254 = 255.
    const QString name = QString(bytes % 2, QLatin1Char('a')) + QString(bytes / 2, QChar(0x00E9));
    // The count holds only where file names are encoded as UTF-8. With another encoding the test
    // stops here instead of trying a wrong length.
    ASSERT_EQ(QFile::encodeName(name).size(), bytes);
    EXPECT_TRUE(WriteFileAtomically(dir / name, "one"));
    // The first write makes the file and the second replaces it, so both ways are tried with the
    // long name.
    EXPECT_TRUE(WriteFileAtomically(dir / name, "two"));
    MakeFolder(dir / "copy");
    EXPECT_TRUE(CopyFileReplace(dir / name, dir / "copy/" + name));
    EXPECT_EQ(ReadBytes(dir / "copy/" + name), "two");
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

// The lengths crowd around the point where a temporary name no longer fits in 255 bytes. A leading
// dot, ".tmp" and eight digits add 13, so 242 bytes still fit and 243 do not. A cut in the middle
// of a two-byte letter is possible too, hence odd and even lengths.
INSTANTIATE_TEST_SUITE_P(Bytes, LongName, ::testing::Values(1, 200, 242, 243, 244, 245, 250, 254, 255));

// What a write cut short by a crash leaves beside its target is removed at the next start; nothing
// else is, neither other hidden files, nor folders, nor the temporary files of other names when only
// those of one file are asked for.
TEST(FileSystem, LeftTemporariesAreRemovedAndNothingElse) {
    TempFolder dir;
    const QString longName = QString(255, QLatin1Char('p'));
    // The temporary files that writes of these names make, left as a crash before the rename would.
    QStringList temps;
    for (const QString &name : {QStringLiteral("ZANTO.INI"), longName, QStringLiteral("a.bmp")}) {
        // The flush is asked for with the temporary path, just before the rename, which makes it
        // the place to learn the name. The folder's own flush is skipped.
        ScopedFileFault fault([&](FileOp op, const QString &path) {
            if (op == FileOp::Flush && path != dir.Path().chopped(1))
                temps << QFileInfo(path).fileName();
            return false;
        });
        EXPECT_TRUE(WriteFileAtomically(dir / name, "whole"));
    }
    ASSERT_EQ(temps.size(), 3);
    // The writes succeeded, so their temporary files were renamed away. They are made again here
    // with half-written content.
    for (const QString &temp : temps)
        WriteBytes(dir / temp, "half");
    // Near misses of a temporary name: no ending after ".tmp", letters that do not belong there,
    // seven digits instead of eight, and no leading dot.
    const QStringList others = {".hidden", ".a.bmp.tmp", ".a.bmp.tmpABCDEFGH", ".a.bmp.tmp0000000",
                                "a.bmp.tmp00000000"};
    for (const QString &other : others)
        WriteBytes(dir / other, "theirs");
    // The name has the right form, but it is a folder, so it must stay.
    MakeFolder(dir / ".b.bmp.tmp00000000");

    // Returns the number of files removed. Of the three only the one for ZANTO.INI goes, which
    // leaves two for the sweep of the whole folder below.
    EXPECT_EQ(RemoveLeftTemporariesOf(dir / "ZANTO.INI"), 1);
    EXPECT_FALSE(QFileInfo::exists(dir / temps[0]));
    EXPECT_TRUE(QFileInfo::exists(dir / temps[1]));
    EXPECT_EQ(RemoveLeftTemporaries(dir.Path()), 2);
    QStringList left = QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QStringList expected = others + QStringList{".b.bmp.tmp00000000", "ZANTO.INI", longName, "a.bmp"};
    // Both lists are sorted the same way, because the order QDir gives need not be that of the
    // list put together here.
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}

// ---- The system-call seam: every retry loop takes EINTR and short counts; other errors fail
// cleanly, leaving the old file and no temporary one.

enum class Action { Write, Copy, CopyThroughMemory, Read, Append, Rename };

struct CallCase {
    const char *label;
    Action action;
    // The system call to disturb. Calls of other kinds run undisturbed.
    SysCall call;
    // The error number to report and the count: an error goes with -1, a short transfer with error
    // 0 and the number of bytes.
    CallFault fault;
    int times; // the first so many matching calls get the fault; -1: every one
    bool works;
    bool onSource = false; // the calls on the source get it, else those on the target (or its temporary)
};

void PrintTo(const CallCase &c, std::ostream *os) {
    *os << c.label;
}

class CallFaults : public ::testing::TestWithParam<CallCase> {};

// Runs one action on a 300,000-byte source and a target holding "old", with one kind of system
// call disturbed by the hook. Then it checks the result, the target's content and the names left
// in the folder, so a partial result or a stray temporary file fails as well.
TEST_P(CallFaults, RetryLoopsTakeInterruptionsAndShortCountsAndOtherErrorsFailCleanly) {
    const CallCase &c = GetParam();
    TempFolder dir;
    QByteArray content(300'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + i / 251);
    WriteBytes(dir / "source", content);
    WriteBytes(dir / "target", "old");
    std::atomic<int> hits{0};
    bool memory = c.action == Action::CopyThroughMemory; // the kernel's copy is refused once first
    SetCallFaultHook([&](SysCall call, const QString &path) -> std::optional<CallFault> {
        // Refusing the first write with EXDEV sends the copy down its path through memory. The
        // flag is cleared at once, so later writes can meet the case's own fault, and this refusal
        // is not counted as a hit.
        if (memory && call == SysCall::Write) {
            memory = false;
            return CallFault{EXDEV, -1};
        }
        // Returning no value lets the real call go through. With times 3 the first three matching
        // calls fail and the fourth works; with -1 the limit is skipped. The path must end in
        // "/source" exactly when the case asks for the source.
        if (call != c.call || (c.times >= 0 && hits >= c.times) || path.endsWith("/source") != c.onSource)
            return std::nullopt;
        ++hits;
        return c.fault;
    });
    bool ok = false;
    // No value stands for a failed read, which keeps it apart from reading an empty file.
    std::optional<QByteArray> read;
    switch (c.action) {
    case Action::Write:
        ok = WriteFileAtomically(dir / "target", content);
        break;
    case Action::Copy:
    case Action::CopyThroughMemory:
        ok = CopyFileReplace(dir / "source", dir / "target");
        break;
    case Action::Read:
        read = ReadRegularFile(dir / "source", 1 << 20);
        ok = read.has_value();
        break;
    case Action::Append:
        ok = AppendToFile(dir / "target", content);
        break;
    case Action::Rename:
        ok = RenameOver(dir / "source", dir / "target");
        break;
    }
    // The hook refers to local variables and would also disturb the file access of the checks
    // below, so it goes first.
    SetCallFaultHook({});

    // Without a hit the action would have run undisturbed, and its success would say nothing about
    // the retry loop.
    EXPECT_GT(hits, 0) << "the seam was asked";
    EXPECT_EQ(ok, c.works);
    if (c.action == Action::Read) {
        EXPECT_EQ(read.value_or("<none>"), c.works ? content : QByteArray("<none>"));
        return;
    }
    // A successful rename also ends with the source's content in the target, so it needs no case
    // of its own. A failed append has to leave "old" without any part of the new bytes.
    const QByteArray expected = !c.works ? "old" : c.action == Action::Append ? "old" + content : content;
    EXPECT_EQ(ReadBytes(dir / "target"), expected);
    // Only a rename that worked takes the source's name away. In the other cases both files remain
    // and nothing joins them.
    EXPECT_EQ(
        QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden),
        (c.works && c.action == Action::Rename ? QStringList{"target"} : QStringList{"source", "target"}));
}

// An interruption says that the call did nothing and may be repeated, so the loops are expected to
// go on after it.
constexpr CallFault Interrupted{EINTR, -1};
// A full disk is a lasting error: the loops must give up and not try again.
constexpr CallFault NoRoom{ENOSPC, -1};

// Short counts apply to all calls, so the loop has to finish in pieces. At most 4099 bytes a time,
// 300,000 bytes take 74 writes: 73 full ones make 299,227, and 773 are left. A final second "true"
// puts the fault on the source.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallFaults,
    ::testing::Values(
        CallCase{"write interrupted", Action::Write, SysCall::Write, Interrupted, 3, true},
        CallCase{"write short", Action::Write, SysCall::Write, CallFault{0, 4099}, -1, true},
        CallCase{"write without room", Action::Write, SysCall::Write, NoRoom, 1, false},
        CallCase{"write not opened", Action::Write, SysCall::Open, CallFault{EACCES, -1}, 1, false},
        CallCase{"write not renamed", Action::Write, SysCall::Rename, CallFault{EIO, -1}, 1, false},
        CallCase{"kernel copy interrupted", Action::Copy, SysCall::Write, Interrupted, 3, true},
        CallCase{"kernel copy short", Action::Copy, SysCall::Write, CallFault{0, 65'537}, -1, true},
        CallCase{"kernel copy without room", Action::Copy, SysCall::Write, NoRoom, 1, false},
        CallCase{"copy through memory, read interrupted", Action::CopyThroughMemory, SysCall::Read,
                 Interrupted, 3, true, true},
        CallCase{"copy through memory, read short", Action::CopyThroughMemory, SysCall::Read,
                 CallFault{0, 1000}, -1, true, true},
        CallCase{"copy through memory, write interrupted", Action::CopyThroughMemory, SysCall::Write,
                 Interrupted, 3, true},
        CallCase{"copy through memory, read failing", Action::CopyThroughMemory, SysCall::Read,
                 CallFault{EIO, -1}, 1, false, true},
        CallCase{"copy source not opened", Action::Copy, SysCall::Open, CallFault{EACCES, -1}, 1, false,
                 true},
        CallCase{"read interrupted", Action::Read, SysCall::Read, Interrupted, 3, true, true},
        CallCase{"read short", Action::Read, SysCall::Read, CallFault{0, 777}, -1, true, true},
        CallCase{"read failing", Action::Read, SysCall::Read, CallFault{EIO, -1}, 1, false, true},
        CallCase{"read not opened", Action::Read, SysCall::Open, CallFault{EACCES, -1}, 1, false, true},
        CallCase{"append interrupted", Action::Append, SysCall::Write, Interrupted, 3, true},
        CallCase{"append short", Action::Append, SysCall::Write, CallFault{0, 5000}, -1, true},
        CallCase{"append without room", Action::Append, SysCall::Write, NoRoom, -1, false},
        CallCase{"rename refused", Action::Rename, SysCall::Rename, CallFault{EXDEV, -1}, 1, false}));

TEST(FileSystem, FaultHookSeesOperationAndPath) {
    // Without a hook nothing fails, and this call must not show up in the list that is checked at
    // the end.
    EXPECT_FALSE(FileFaultInjected(FileOp::Delete, "/x"));
    std::vector<std::pair<FileOp, QString>> asked;
    {
        ScopedFileFault fault([&](FileOp op, const QString &path) {
            asked.emplace_back(op, path);
            return path == "/x";
        });
        EXPECT_TRUE(FileFaultInjected(FileOp::DriveQuery, "/x"));
        EXPECT_FALSE(FileFaultInjected(FileOp::Copy, "/y"));
    }
    // The hook went with its scope, so the same question that was answered with true inside is now
    // answered with false and is not recorded.
    EXPECT_FALSE(FileFaultInjected(FileOp::DriveQuery, "/x"));
    EXPECT_EQ(asked,
              (std::vector<std::pair<FileOp, QString>>{{FileOp::DriveQuery, "/x"}, {FileOp::Copy, "/y"}}));
}

TEST(FileSystem, PlainNamesAndSeparators) {
    EXPECT_TRUE(IsPlainName("Birds"));
    EXPECT_TRUE(IsPlainName(".hidden"));
    EXPECT_TRUE(IsPlainName("a..b"));
    // A plain name stays inside the folder it is joined to. So the empty name, the two dot names
    // and anything with a separator are refused, the backslash included, although Linux allows it
    // in a file name.
    for (const char *bad : {"", ".", "..", "a/b", "/", "a\\b", "../x"})
        EXPECT_FALSE(IsPlainName(bad)) << bad;
    // Built from a QChar because a C string would end at the zero character and give an empty name
    // instead.
    EXPECT_FALSE(IsPlainName(QString(QChar(0)) + "x"));
    EXPECT_EQ(WithTrailingSeparator("/a/b"), "/a/b/");
    EXPECT_EQ(WithTrailingSeparator("/a/b/"), "/a/b/");
    // The root already ends with its separator and must not become "//".
    EXPECT_EQ(WithTrailingSeparator("/"), "/");
}

// Large copies go chunk by chunk; between two file systems the kernel will not copy, so the bytes go
// through memory instead. Both give the exact bytes.
TEST(FileSystem, CopyOfSeveralChunksIsExactWithinAndAcrossFileSystems) {
    TempFolder dir;
    // 5 << 19 is 2,621,440 bytes, or 2.5 MiB, so the size is no whole number of MiB and a short
    // last piece is likely to be covered.
    QByteArray bytes(5 << 19, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 4096);
    WriteBytes(dir / "big", bytes);
    ASSERT_TRUE(CopyFileReplace(dir / "big", dir / "copy"));
    EXPECT_EQ(ReadBytes(dir / "copy"), bytes);

    // On Linux this is usually a file system in memory, apart from the one with the test's folder.
    // The skip comes after the copy within one file system, so that part has been checked in any
    // case.
    const QString memory = QStringLiteral("/dev/shm");
    if (!QFileInfo(memory).isDir() || !QFileInfo(memory).isWritable())
        GTEST_SKIP() << "no second file system to copy from";
    QTemporaryDir other(memory + QStringLiteral("/zanto-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    WriteBytes(other.filePath("big"), bytes);
    ASSERT_TRUE(CopyFileReplace(other.filePath("big"), dir / "across"));
    EXPECT_EQ(ReadBytes(dir / "across"), bytes);
}

TEST(FileSystem, PrivateFoldersAreFreshAndOnlyForTheUser) {
    TempFolder dir;
    const QString first = CreatePrivateFolder(dir.Path(), "bak-");
    const QString second = CreatePrivateFolder(dir.Path(), "bak-");
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.startsWith(dir / "bak-"));
    EXPECT_TRUE(first.endsWith('/'));
    EXPECT_NE(first, second);
    EXPECT_TRUE(DirectoryExists(first));
    // In Qt's permission bits 0x0070 is the group and 0x0007 is everyone else, so the mask must
    // find nothing set.
    EXPECT_EQ(QFile::permissions(first) & 0x0077, QFileDevice::Permissions{});
    ScopedFileFault fault([](FileOp op, const QString &) { return op == FileOp::MakeFolder; });
    // The empty string is the failure answer, so callers have to check for it before they add a
    // file name to the result.
    EXPECT_EQ(CreatePrivateFolder(dir.Path(), "bak-"), QString());
}

} // namespace
} // namespace zanto

namespace zanto {
namespace {

// Lists hidden and special entries too, so nothing left behind is overlooked. A folder that does
// not exist gives an empty list, which the counts below rely on once the folders are gone.
QStringList NamesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

TEST(FolderRemoval, RemovesFilesThenFoldersWithAStepAfterEach) {
    TempFolder root;
    const QString project = root / "P/";
    WriteBytes(project + "ZANTO/a.bmp", "BM");
    WriteBytes(project + "ZANTO/.hidden", "x");
    WriteBytes(project + "ZANTO.INI", "[Zanto]\r\n");
    QStringList seen; // what was left at each step
    // The step runs after each stage, and the test records "pictures left/entries left in the
    // project". It starts with 1/2: one picture, and ZANTO beside ZANTO.INI.
    const int code = RemoveProjectFolder(project, "ZANTO", [&] {
        seen.append(QString::number(NamesIn(project + "ZANTO").size()) + "/" +
                    QString::number(NamesIn(project).size()));
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(QFileInfo::exists(project));
    // Two pictures, the settings file, then the picture folder and the project folder go.
    EXPECT_EQ(seen, QStringList({"1/2", "0/2", "0/1", "0/1", "0/0", "0/0"}));
}

// The picture folder is swapped for a link to a folder elsewhere while the removal runs (between
// two of its steps): the folder already opened is the one emptied, and nothing elsewhere goes.
TEST(FolderRemoval, FolderSwappedForALinkHalfWayLeavesWhatItLeadsTo) {
    TempFolder root;
    TempFolder elsewhere;
    WriteBytes(elsewhere / "keep1.bmp", "1");
    WriteBytes(elsewhere / "keep2.bmp", "2");
    const QString project = root / "P/";
    for (const char *name : {"a.bmp", "b.bmp", "c.bmp"})
        WriteBytes(project + "ZANTO/" + name, "BM");
    WriteBytes(project + "ZANTO.INI", "[Zanto]\r\n");
    int steps = 0;
    const int code = RemoveProjectFolder(project, "ZANTO", [&] {
        // Acts at the first step only, when one of the three pictures is gone and two are still to
        // be removed.
        if (++steps != 1)
            return;
        ASSERT_TRUE(QDir().rename(project + "ZANTO", project + "OLD"));
        ASSERT_TRUE(QFile::link(elsewhere.Path(), project + "ZANTO"));
    });
    EXPECT_EQ(code, 145); // the renamed folder is still in the project
    EXPECT_EQ(NamesIn(elsewhere.Path()), QStringList({"keep1.bmp", "keep2.bmp"}));
    // The two remaining pictures went from the renamed folder: the removal works on the folder it
    // opened and does not look its name up again. Going by name, it would have emptied the folder
    // elsewhere.
    EXPECT_TRUE(NamesIn(project + "OLD").isEmpty());
    // The link that took the name ZANTO is gone as well, but only the link itself.
    EXPECT_EQ(NamesIn(project), QStringList{"OLD"});
}

TEST(FolderRemoval, ErrorCodesOfTheFolderThatStays) {
    TempFolder root;
    // No project folder at all; a file in place of the folder; a read-only file. A project without a
    // picture folder is removed all the same.
    EXPECT_EQ(RemoveProjectFolder(root / "none/", "ZANTO", [] {}), 3);
    WriteBytes(root / "file", "x");
    EXPECT_EQ(RemoveProjectFolder(root / "file/", "ZANTO", [] {}), 2);
    WriteBytes(root / "P/ZANTO.INI", "x");
    EXPECT_EQ(RemoveProjectFolder(root / "P/", "ZANTO", [] {}), 0);
    EXPECT_FALSE(QFileInfo::exists(root / "P"));
    WriteBytes(root / "P/ZANTO/locked.bmp", "BM");
    test::SetReadOnly(root / "P/ZANTO/locked.bmp", true);
    // The read-only picture cannot be deleted, so its folder is not empty and neither it nor the
    // project folder can go.
    EXPECT_EQ(RemoveProjectFolder(root / "P/", "ZANTO", [] {}), 145);
    EXPECT_EQ(NamesIn(root / "P/ZANTO"), QStringList{"locked.bmp"});
    // The fault covers the removal of folders, not of files. With the picture unlocked below, the
    // files no longer stand in the way, and the code changes from 145 to 5.
    ScopedFileFault fault([](FileOp op, const QString &) { return op == FileOp::RemoveFolder; });
    test::SetReadOnly(root / "P/ZANTO/locked.bmp", false);
    EXPECT_EQ(RemoveProjectFolder(root / "P/", "ZANTO", [] {}), 5);
}

} // namespace
} // namespace zanto
