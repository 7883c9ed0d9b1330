// The copy to a fixed drive: what is gathered, the free-space checks, the refused drives, the stop
// while a worker copies, the rollback after a stop, a file that does not fit or a failed copy, and the
// backup folder of each call.
#include "CopyFixture.h"
#include "SequenceFile.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTimer>
#include <limits>
#include <map>
#include <optional>
#include <ostream>

namespace zanto::test {
namespace {

QByteArray Filled(int size, char c) {
    return QByteArray(size, c);
}

// Every file under a folder, hidden ones included, as name -> content.
std::map<QString, QByteArray> FilesIn(const QString &folder) {
    std::map<QString, QByteArray> files;
    // Without the Subdirectories flag the iterator stays in the folder itself, so a backup folder
    // inside the target does not show up here; LeftBehind looks for that. The map sorts names by
    // character code, capitals before lower case, and the expected lists below follow that order.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QFileInfo(path).fileName()] = ReadBytes(path);
    }
    return files;
}

void ExpectBox(const ScriptedObserver::Box &box, const QString &caption, const QString &text,
               unsigned buttons, BoxIcon icon) {
    EXPECT_EQ(box.request.caption, caption);
    EXPECT_EQ(box.request.text, text);
    EXPECT_EQ(box.request.buttons, buttons);
    EXPECT_EQ(box.request.icon, icon);
}

class FixedCopy : public CopyFixture {
protected:
    // The drive gets 2^40 bytes, far more than these tests write, so the question about free space
    // stays out of their way.
    FixedCopy() { disks.AddDrive(drive, DriveType::Fixed, std::int64_t{1} << 40); }

    const QString drive = work / "C/";
    const QString target = drive + "Windows/ZANTO/";
};

// ---- Gathering: which files a list of masks takes

struct GatherCase {
    const char *label;
    const char *masks;
    bool withSequence;
    // Spelled as in the source folder and listed in the order of FilesIn, so "ZANTO.SEQ" comes
    // before "dune.jpeg".
    QStringList copied;
    // Spelled and ordered as in the sequence, whether or not such a file exists; empty when the
    // masks do not make the engine read the sequence file.
    QStringList usedPictures;
};

// "BIRD.BMP" has to find "Bird.bmp" and "SEA.jpg" has to find "sea.JPG". "EMPTY.BMP" exists
// without content and "gone.bmp" does not exist, so both are used names that lead to no copy.
const QStringList UsedByBirds = {"BIRD.BMP",  "EMPTY.BMP", "gone.bmp", "SEA.jpg",
                                 "dune.JPEG", "hill.jpe",  "Logo.PNG"};

void PrintTo(const GatherCase &c, std::ostream *os) {
    *os << c.label;
}

class Gathering : public FixedCopy, public ::testing::WithParamInterface<GatherCase> {};

// The expected byte count is summed from what arrived in the target, then compared with the
// engine's own total and its last progress report. With the mask "*.PNG" that is logo.png alone:
// 15 bytes, and a last report of 15 of 15.
TEST_P(Gathering, CopiesTheFilesTheMasksTakeAndNoEmptyOnes) {
    const GatherCase &c = GetParam();
    const std::map<QString, int> sizes = {{"ZANTO.SCR", 10}, {"ZANTO.INI", 20}, {"Bird.bmp", 30},
                                          {"cat.bmp", 40},   {"EMPTY.BMP", 0},  {"readme.txt", 5},
                                          {"sea.JPG", 11},   {"sea-2.jpg", 12}, {"dune.jpeg", 13},
                                          {"hill.Jpe", 14},  {"logo.png", 15},  {"old.PNG", 16}};
    for (const auto &[name, size] : sizes)
        WriteBytes(source + name, Filled(size, 'x'));
    if (c.withSequence) {
        // Names the bird in another letter case, the empty bitmap and one that is not there, and
        // compressed pictures of each kind; "sea-2.jpg" and "old.PNG" are used by none.
        CreateSequenceFile(source + "ZANTO.SEQ");
        AddSequence(source + "ZANTO.SEQ", {"Birds"}, "bad name");
        SaveSequence(source + "ZANTO.SEQ", "Birds", UsedByBirds, Method::Spin, Speed::Slow);
    }

    EXPECT_EQ(engine.CopyFiles(source, target, QString::fromUtf8(c.masks)), CopyOutcome::Completed);

    QStringList copied;
    std::int64_t bytes = 0;
    for (const auto &[name, content] : FilesIn(target)) {
        copied << name;
        bytes += content.size();
        // The source is read under the name found in the target, so the copy has to keep the
        // spelling of the source file, not that of the mask or the sequence.
        EXPECT_EQ(content, ReadBytes(source + name)) << name.toStdString();
    }
    EXPECT_EQ(copied, c.copied);
    EXPECT_EQ(engine.TotalBytes(), bytes);
    EXPECT_EQ(engine.UsedPictureNames(), c.usedPictures);
    // Calling back() on an empty vector is undefined, so the test has to end here if nothing was
    // reported. A report is due even when no file is taken: the last one is then 0 of 0.
    ASSERT_FALSE(observer.progress.empty());
    EXPECT_EQ(observer.progress.back(), std::make_pair(bytes, bytes));
    EXPECT_TRUE(observer.boxes.empty());
    EXPECT_EQ(LeftBehind(), QStringList{});
}

// The upper-case picture masks switch the filter on: "*.BMP" takes Bird.bmp but not cat.bmp, which
// no sequence uses. "*.bmp" and "*.*" take unused pictures as well and leave the list of used
// names empty. With the filter on and no sequence file, no picture counts as used and nothing is
// copied.
INSTANTIATE_TEST_SUITE_P(
    Masks, Gathering,
    ::testing::Values(
        GatherCase{"engine and settings read no sequence file",
                   "ZANTO.SCR;ZANTO.INI",
                   true,
                   {"ZANTO.INI", "ZANTO.SCR"},
                   {}},
        GatherCase{"used bitmaps only, letter case ignored",
                   "*.BMP;ZANTO.SEQ",
                   true,
                   {"Bird.bmp", "ZANTO.SEQ"},
                   UsedByBirds},
        GatherCase{"used pictures of every kind, letter case ignored",
                   "*.BMP;*.JPG;*.JPEG;*.JPE;*.PNG;ZANTO.SEQ",
                   true,
                   {"Bird.bmp", "ZANTO.SEQ", "dune.jpeg", "hill.Jpe", "logo.png", "sea.JPG"},
                   UsedByBirds},
        GatherCase{"a mask of one compressed kind filters too", "*.PNG", true, {"logo.png"}, UsedByBirds},
        GatherCase{"no sequence file, no picture", "*.BMP;*.JPG;*.JPEG;*.JPE;*.PNG;ZANTO.SEQ", false, {}, {}},
        GatherCase{"lower-case mask does not filter", "*.bmp", true, {"Bird.bmp", "cat.bmp"}, {}},
        GatherCase{"masks trimmed, empty files never",
                   " *.* ; ",
                   true,
                   {"Bird.bmp", "ZANTO.INI", "ZANTO.SCR", "ZANTO.SEQ", "cat.bmp", "dune.jpeg", "hill.Jpe",
                    "logo.png", "old.PNG", "readme.txt", "sea-2.jpg", "sea.JPG"},
                   {}}));

// The one bitmap is empty and ZANTO.SCR does not exist, so the list of files ends up empty. That
// still counts as a completed copy, and the target folder is made.
TEST_F(FixedCopy, NothingToCopyCopiesNothingAndLeavesNoBackupFolder) {
    WriteBytes(source + "empty.bmp", "");
    EXPECT_EQ(engine.CopyFiles(source, target, "*.bmp;ZANTO.SCR"), CopyOutcome::Completed);
    EXPECT_EQ(observer.progress.back(), std::make_pair(std::int64_t{0}, std::int64_t{0}));
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_TRUE(FilesIn(target).empty());
    EXPECT_TRUE(observer.boxes.empty());
    // The engine still tells the path of the backup folder after the call, though the folder
    // itself is gone, as the next check shows.
    EXPECT_FALSE(engine.BackupDir().isEmpty());
    EXPECT_EQ(LeftBehind(), QStringList{});
}

// ---- Free space

struct SpaceCase {
    const char *label;
    // 0 leaves exactly the bytes needed, -1 one byte too few.
    std::int64_t spare; // free space before the call less the bytes to copy
    // The answer to the question about free space; without a value, the question must not come up.
    std::optional<BoxButton> copyAnyway;
    CopyOutcome outcome;
    bool doesNotFitBox;
    QStringList left; // files in the target folder afterwards
};

void PrintTo(const SpaceCase &c, std::ostream *os) {
    *os << c.label;
}

// Built on CopyFixture and not on FixedCopy, because each case needs a drive with a capacity of
// its own.
class FreeSpace : public CopyFixture, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(FreeSpace, AsksOnlyWhenShortAndRollsBackAFileThatDoesNotFit) {
    const SpaceCase &c = GetParam();
    WriteBytes(source + "a", Filled(100, 'a'));
    WriteBytes(source + "b", Filled(200, 'b'));
    WriteBytes(source + "c", Filled(300, 'c'));
    const QString drive = work / "D/";
    // 600 bytes are to be copied (100 + 200 + 300) and 50 are taken by "other". A spare of 0 gives
    // a drive of 650 bytes with 600 free; a spare of -1 gives 649 with 599 free.
    disks.AddDrive(drive, DriveType::Fixed, 600 + 50 + c.spare);
    WriteBytes(drive + "other", Filled(50, 'o')); // the drive already holds something
    // Answers are taken from the front of the queue, so they go in as the boxes come up: first the
    // question before the copy, then the message about the file that does not fit.
    if (c.copyAnyway)
        observer.answers.push_back(*c.copyAnyway);
    if (c.doesNotFitBox)
        observer.answers.push_back(BoxOk);

    // With 599 bytes free and a Yes, two of the files fit in whatever order they come, and the
    // last one lacks a single byte. The two already copied have to go again, so the expected list
    // is empty.
    EXPECT_EQ(engine.CopyFiles(source, drive + "T/", "*.*"), c.outcome);

    const auto asked = observer.BoxesOf(CopyBox::NotEnoughSpace);
    // An assertion and not an expectation, since asked[0] is read below.
    ASSERT_EQ(asked.size(), c.copyAnyway ? 1u : 0u);
    if (c.copyAnyway) {
        ExpectBox(asked[0], "NotEnougf", "CopyAnyHow", BoxYes | BoxNo, BoxIcon::Question);
        EXPECT_TRUE(asked[0].request.systemModal);
    }
    const auto tooLarge = observer.BoxesOf(CopyBox::DoesNotFit);
    ASSERT_EQ(tooLarge.size(), c.doesNotFitBox ? 1u : 0u);
    // The text that was the caption of the question is the message itself in this box.
    if (c.doesNotFitBox)
        ExpectBox(tooLarge[0], "Error", "NotEnougf", BoxOk, BoxIcon::None);
    QStringList left;
    for (const auto &[name, content] : FilesIn(drive + "T/"))
        left << name;
    EXPECT_EQ(left, c.left);
    // An answer left in the queue means that an expected box did not open; a box too many finds
    // the queue empty and fails in Ask.
    EXPECT_TRUE(observer.answers.empty());
    EXPECT_EQ(LeftBehind(), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreeSpace,
    ::testing::Values(
        SpaceCase{"exactly enough asks nothing", 0, {}, CopyOutcome::Completed, false, {"a", "b", "c"}},
        SpaceCase{"declined copies nothing", -1, BoxNo, CopyOutcome::Declined, false, {}},
        SpaceCase{"a file that does not fit rolls back", -1, BoxYes, CopyOutcome::DidNotFit, true, {}}));

// ---- The kind of drive

struct DriveCase {
    DriveType type;
    // "%s" stands for the target folder and is filled in by the test.
    const char *error; // "<no error>" when it copies
};

void PrintTo(const DriveCase &c, std::ostream *os) {
    *os << static_cast<int>(c.type);
}

class DriveKinds : public CopyFixture, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DriveKinds, CopiesToFixedLikeDrivesAndRefusesTheOthersAfterGathering) {
    const DriveCase &c = GetParam();
    WriteBytes(source + "ZANTO.SCR", "engine");
    const QString drive = work / "E/";
    // For NoRootDir the drive is left unregistered, so the path belongs to no drive that the
    // simulated disks know.
    if (c.type != DriveType::NoRootDir)
        disks.AddDrive(drive, c.type, 1'000'000);
    const QString target = drive + "T/";
    const QString expected = QString::fromUtf8(c.error).replace("%s", target);

    // ErrorOf yields "<no error>" when the call raises nothing, so one comparison serves the
    // drives that are accepted and those that are refused.
    EXPECT_EQ(ErrorOf([&] { engine.CopyFiles(source, target, "ZANTO.SCR"); }), expected);

    // 6 is the length of "engine", the content of the one source file. A refused drive shows the
    // same total, which proves that gathering came before the check of the drive.
    EXPECT_EQ(engine.TotalBytes(), 6); // gathered whatever the drive
    EXPECT_EQ(observer.activities.at(1), "PrepareFile");
    EXPECT_EQ(FileExists(target + "ZANTO.SCR"), expected == "<no error>");
    EXPECT_EQ(LeftBehind(), QStringList{});
}

// Remote and RAM drives are treated like a fixed one. Removable drives are left out because their
// copy spreads over several disks and has its own tests in DiskSpanningTest.cpp.
INSTANTIATE_TEST_SUITE_P(Types, DriveKinds,
                         ::testing::Values(DriveCase{DriveType::Fixed, "<no error>"},
                                           DriveCase{DriveType::Remote, "<no error>"},
                                           DriveCase{DriveType::RamDisk, "<no error>"},
                                           DriveCase{DriveType::CdRom, "ReadOnly"},
                                           DriveCase{DriveType::Unknown, "DirNotExists %s"},
                                           DriveCase{DriveType::NoRootDir, "DirNotExists %s"}));

// ---- The stop, pressed while the worker copies file k of three

struct StopCase {
    const char *label;
    // 2 stands for names[1], the file "b".
    int during; // 1-based
    BoxButton answer;
    CopyOutcome outcome;
};

void PrintTo(const StopCase &c, std::ostream *os) {
    *os << c.label;
}

class Stopping : public FixedCopy, public ::testing::WithParamInterface<StopCase> {};

// StopWhileCopying holds the worker at the first chunk of the chosen file until the stop was
// pressed and the queued answer given. After a No the worker goes on; after a Yes the file is
// abandoned and the files before it are undone.
TEST_P(Stopping, YesCutsTheFileShortAndPutsTheTargetBackEvenDuringTheLast) {
    const StopCase &c = GetParam();
    const QStringList names = {"a", "b", "c"};
    for (const QString &name : names)
        WriteBytes(source + name, "new " + name.toUtf8());
    WriteBytes(target + "a", "old a"); // overwritten, so saved first
    // A file the copy has nothing to do with; it has to survive the rollback as well as a full
    // copy.
    WriteBytes(target + "keep", "not ours");
    observer.answers.push_back(c.answer);
    // In place before the call, because CopyFiles returns only when the copy is over; the press
    // has to come from a timer that runs inside it.
    StopWhileCopying stop(*this, target + names[c.during - 1]);

    EXPECT_EQ(engine.CopyFiles(source, target, "a;b;c"), c.outcome);

    // False would mean that the worker gave up after its 20 seconds because no timer ran while the
    // engine waited for it.
    EXPECT_TRUE(stop.answeredWhileCopying);
    EXPECT_EQ(stop.putInPlace, c.answer == BoxNo) << "a Yes cuts the file under way short";
    ASSERT_EQ(observer.BoxesOf(CopyBox::StopIt).size(), 1u);
    ExpectBox(observer.BoxesOf(CopyBox::StopIt)[0], "Sure", "StopIt", BoxYes | BoxNo, BoxIcon::Question);
    // The error "Stopped" is raised by Stop, in the button's handler; CopyFiles itself reports the
    // stop through its return value.
    EXPECT_EQ(stopErrors, std::vector<QString>{c.answer == BoxYes ? "Stopped" : "<no error>"});
    // After a Yes "a" has its old content, and "b" and "c", which were not there before, are gone.
    // With the stop during "c", that includes a "b" that was already finished.
    std::map<QString, QByteArray> expected = {{"keep", "not ours"}};
    if (c.answer == BoxYes)
        expected["a"] = "old a";
    else
        for (const QString &name : names)
            expected[name] = "new " + name.toUtf8();
    EXPECT_EQ(FilesIn(target), expected);
    EXPECT_EQ(LeftBehind(), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Cases, Stopping,
                         ::testing::Values(StopCase{"No goes on", 2, BoxNo, CopyOutcome::Completed},
                                           StopCase{"Yes during the first", 1, BoxYes, CopyOutcome::Stopped},
                                           StopCase{"Yes during the second", 2, BoxYes, CopyOutcome::Stopped},
                                           StopCase{"Yes during the last", 3, BoxYes, CopyOutcome::Stopped}));

TEST_F(FixedCopy, ASecondPressWhileTheCopyEndsAsksNothingAndCannotUndoTheStop) {
    for (const char *name : {"a", "b", "c"})
        WriteBytes(source + name, name);
    // The No is bait: if the second press opened a box, it would take this answer and could call
    // off the stop.
    observer.answers = {BoxYes, BoxNo};
    // The zero timer fires when events are next handled, after "b" was announced. Both presses run
    // in one handler, so CopyFiles cannot return between them.
    observer.onFileName = [&](const QString &name) {
        if (name == "b")
            QTimer::singleShot(0, [&] {
                PressStop();
                PressStop();
            });
    };
    EXPECT_EQ(engine.CopyFiles(source, target, "*"), CopyOutcome::Stopped);
    EXPECT_EQ(stopErrors, (std::vector<QString>{"Stopped", "<no error>"}));
    EXPECT_EQ(observer.BoxesOf(CopyBox::StopIt).size(), 1u);
    EXPECT_TRUE(FilesIn(target).empty());
}

// The queue of answers is empty here, so a box would also fail inside Ask.
TEST_F(FixedCopy, StopDoesNothingWhileNoCopyRuns) {
    EXPECT_EQ(PressStop(), "<no error>");
    EXPECT_TRUE(observer.boxes.empty());
}

// ---- A failed backup, copy or flush of the second of three files

struct FaultCase {
    const char *label;
    FileOp op;
    const char *path; // in the target folder: the how-manieth call of `op` with this path fails
    // Counted from 1, over the calls that match both the operation and the path.
    int failAt;
    bool halfWritten;  // bytes of the new file were written before the fault
    const char *named; // the file the error names
};

void PrintTo(const FaultCase &c, std::ostream *os) {
    *os << c.label;
}

class FailedCopy : public FixedCopy, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FailedCopy, RollsBackLeavesNoHalfFileAndNamesTheFile) {
    const FaultCase &c = GetParam();
    WriteBytes(source + "a", "new a");
    // 5 << 19 is 2,621,440 bytes. When the second chunk is refused, the first one is already in
    // the temporary file, which gives the case of a half-written copy.
    WriteBytes(source + "b.bin", Filled(5 << 19, 'n')); // two and a half chunks
    WriteBytes(source + "c", "new c");
    WriteBytes(target + "a", "old a");
    WriteBytes(target + "b.bin", "old b");
    // Atomic because the fault function is also called on the worker's thread.
    std::atomic<int> calls{0};
    std::atomic<qint64> writtenBeforeFault{-1};
    ScopedFileFault fault([&](FileOp op, const QString &path) {
        // The order of the conditions matters: the counter goes up only for a call that matches
        // operation and path. With failAt 2, the first matching call makes it 1 and passes, the
        // second makes it 2 and fails.
        if (op != c.op || path != target + c.path || ++calls != c.failAt)
            return false;
        qint64 written = 0;
        // The new content grows in a hidden file beside the target, hence the Hidden flag. At the
        // flush that file has already been renamed, so the sum is 0 and halfWritten is false.
        for (const QFileInfo &info : QDir(target).entryInfoList({".b.bin.tmp*"}, QDir::Files | QDir::Hidden))
            written += info.size();
        writtenBeforeFault = written;
        return true;
    });

    // Just the first line is compared; it holds the fixed text and the file name.
    EXPECT_EQ(ErrorOf([&] { engine.CopyFiles(source, target, "*"); }).section('\n', 0, 0),
              QStringLiteral("CopyFailed ") + c.named);

    EXPECT_EQ(writtenBeforeFault > 0, c.halfWritten);
    // "a" was already replaced and has to get its old content back. "c" did not exist before and
    // must not remain, even in the flush case, where it had been written.
    EXPECT_EQ(FilesIn(target), (std::map<QString, QByteArray>{{"a", "old a"}, {"b.bin", "old b"}}));
    EXPECT_EQ(LeftBehind(), QStringList{});
}

// The cases follow the life of one file: the old one is saved by a link, the new one is written in
// chunks, then renamed into place. The flush comes after the three files, is asked for with the
// target folder as its path, and its error names "c", the last of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedCopy,
    ::testing::Values(FaultCase{"old file not kept", FileOp::Link, "b.bin", 1, false, "b.bin"},
                      FaultCase{"copy refused before its first byte", FileOp::WriteChunk, "b.bin", 1, false,
                                "b.bin"},
                      FaultCase{"copy failing half-way", FileOp::WriteChunk, "b.bin", 2, true, "b.bin"},
                      FaultCase{"finished copy not put in place", FileOp::Rename, "b.bin", 1, true, "b.bin"},
                      FaultCase{"the files written not flushed", FileOp::FlushAll, "", 1, false, "c"}));

// On POSIX systems a rename needs write permission on the folder, not on the file it replaces, so
// the write protection of "b" would not stop the replacement by itself. The new "a" has to
// disappear with the rollback.
TEST_F(FixedCopy, WriteProtectedTargetIsNotReplacedAndTheCopyRollsBack) {
    WriteBytes(source + "a", "new a");
    WriteBytes(source + "b", "new b");
    WriteBytes(target + "b", "old b");
    SetReadOnly(target + "b", true);
    EXPECT_EQ(ErrorOf([&] { engine.CopyFiles(source, target, "*"); }).section('\n', 0, 0), "CopyFailed b");
    EXPECT_EQ(FilesIn(target), (std::map<QString, QByteArray>{{"b", "old b"}}));
    EXPECT_EQ(LeftBehind(), QStringList{});
}

TEST_F(FixedCopy, RollbackNamesWhatItCouldNotPutBackAndKeepsTheSavedFiles) {
    for (const char *name : {"a", "b", "c", "d"})
        WriteBytes(source + name, QByteArray("new ") + name);
    WriteBytes(target + "a", "old a");
    observer.answers.push_back(BoxYes);
    std::atomic<bool> stopped{false};
    // Optional, so that the faults can be lifted by reset() before the recovery runs.
    std::optional<StopWhileCopying> stop;
    // The extra function is asked after the wait for the stop, so the flag rises when the Yes has
    // been given. Until then it has to stay down, or the first rename of the new "a" onto the
    // target would fail and no rollback of it would be tested.
    stop.emplace(*this, target + "c", [&](FileOp op, const QString &path) {
        if (op == FileOp::WriteChunk && path == target + "c")
            stopped = true; // asked once the stop was pressed
        // After the stop, the old "a" cannot be put back and the new "b" cannot be deleted.
        return stopped && ((op == FileOp::Rename && path == target + "a") ||
                           (op == FileOp::Delete && path == target + "b"));
    });

    const QString error = ErrorOf([&] { engine.CopyFiles(source, target, "*"); });

    const QString kept = engine.BackupDir();
    // A rollback with leftovers ends in an error and not in the outcome Stopped. It names both
    // files and the folder where the saved content lies.
    EXPECT_EQ(error, "NotRestored a, b in " + kept);
    EXPECT_EQ(FilesIn(target), (std::map<QString, QByteArray>{{"a", "new a"}, {"b", "new b"}}));
    // The saved files lie one level down, in a folder "1" of the backup folder.
    EXPECT_EQ(FilesIn(kept + "1/"), (std::map<QString, QByteArray>{{"a", "old a"}}));
    EXPECT_TRUE(kept.startsWith(target));
    // The journal stays with them: the next start finishes the put-back.
    stop.reset();
    EXPECT_EQ(RecoverInterruptedInstalls(work / "installs/", {}), QStringList{});
    // Recovery also finishes the delete: the new "b" is gone along with the backup folder and the
    // note in the register.
    EXPECT_EQ(FilesIn(target), (std::map<QString, QByteArray>{{"a", "old a"}}));
    EXPECT_EQ(LeftBehind(), QStringList{});
}

TEST_F(FixedCopy, EachCallSavesIntoAFreshFolderOnlyTheUserMayEnter) {
    WriteBytes(source + "a", "new a");
    WriteBytes(target + "a", "old a");
    QStringList folders;
    // The observer passes empty names on too; without this return they would add entries to the
    // list, which must hold one folder per call. The checks run in here because the folder exists
    // only while the copy does.
    observer.onFileName = [&](const QString &name) {
        if (name.isEmpty())
            return;
        const QFileInfo folder(engine.BackupDir());
        EXPECT_TRUE(folder.isDir());
        // Hidden, in the target folder: on its file system.
        EXPECT_EQ(QFileInfo(engine.BackupDir().chopped(1)).path() + '/', target);
        EXPECT_TRUE(QFileInfo(engine.BackupDir().chopped(1)).fileName().startsWith('.'));
        // In Qt's permission bits the last two hexadecimal digits are those of the group and of
        // others, so 0x0077 covers their read, write and execute rights.
        EXPECT_EQ(QFile::permissions(engine.BackupDir()) & 0x0077, QFileDevice::Permissions{});
        folders << engine.BackupDir();
    };
    EXPECT_EQ(engine.CopyFiles(source, target, "a"), CopyOutcome::Completed);
    EXPECT_EQ(engine.CopyFiles(source, target, "a"), CopyOutcome::Completed);
    ASSERT_EQ(folders.size(), 2);
    EXPECT_NE(folders[0], folders[1]);
    EXPECT_EQ(LeftBehind(), QStringList{});
}

// ---- Progress in bytes of any size

struct ScaleCase {
    std::int64_t done, total;
    int maximum, value;
};

class Scaling : public ::testing::TestWithParam<ScaleCase> {};

// A progress bar counts in int. Values outside the range are drawn in: 15 of 10 becomes 10, and -1
// becomes 0.
TEST_P(Scaling, FitsAProgressBarAndKeepsTheRatio) {
    const ScaleCase &c = GetParam();
    const ProgressSteps steps = ScaleProgress(c.done, c.total);
    EXPECT_EQ(steps.maximum, c.maximum);
    EXPECT_EQ(steps.value, c.value);
}

// A total of 2^30 fits and stays as it is. 2^31 is one more than an int holds, so both numbers are
// halved to 2^30.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scaling,
    ::testing::Values(ScaleCase{0, 0, 0, 0}, ScaleCase{5, 10, 10, 5}, ScaleCase{15, 10, 10, 10},
                      ScaleCase{-1, 10, 10, 0}, ScaleCase{1 << 20, 1 << 30, 1 << 30, 1 << 20},
                      ScaleCase{std::int64_t{1} << 31, std::int64_t{1} << 31, 1 << 30, 1 << 30}));

TEST(ScalingLarge, TotalsOfAnySizeKeepMostOfTheBarsResolution) {
    // Held in 64 bits, so that int32Max + 1 below does not overflow.
    constexpr std::int64_t int32Max = std::numeric_limits<int>::max();
    for (const std::int64_t total :
         {int32Max, int32Max + 1, std::int64_t{1} << 40, std::numeric_limits<std::int64_t>::max()}) {
        const ProgressSteps full = ScaleProgress(total, total);
        // The bar has to keep more than half of the int range. The largest int must therefore stay
        // unscaled, as halving it gives 1,073,741,823, which is not greater than the limit; 2^31
        // halved gives 1,073,741,824 and passes.
        EXPECT_GT(full.maximum, int32Max / 2) << total;
        EXPECT_EQ(full.value, full.maximum) << total;
        // Halving the total and scaling both round, hence the tolerance of one step.
        EXPECT_NEAR(ScaleProgress(total / 2, total).value, full.maximum / 2, 1) << total;
    }
}

} // namespace
} // namespace zanto::test
