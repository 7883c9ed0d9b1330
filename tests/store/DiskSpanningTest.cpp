// The copy to a removable drive: which file goes on which disk, and the questions about the disk
// in the drive, answered by a user who swaps disks while the question is open.
#include "CopyFixture.h"
#include "WizError.h"

#include <QFileInfo>
#include <ostream>
#include <utility>

namespace zanto::test {
namespace {

// ---- Choosing the next file

struct PickCase {
    const char *label;
    std::vector<CopyRow> rows;
    // -1 stands for free space that could not be read; no file fits then.
    std::int64_t freeBytes;
    // Indexes into rows. For both, a negative number means no row: remaining is -1 when every row
    // is done, while fitting tells -1, files are left but none fits, from -2, none is left.
    int remaining, fitting;
};

void PrintTo(const PickCase &c, std::ostream *os) {
    *os << c.label;
}

class Picking : public ::testing::TestWithParam<PickCase> {};

// With sizes 700, 500, 400 and 300 and 300 bytes free, the largest remaining is row 0 and the
// largest fitting is row 3. A file exactly as large as the free space fits.
TEST_P(Picking, TakesTheLargestAndTheFirstOfEqualOnes) {
    const PickCase &c = GetParam();
    EXPECT_EQ(LargestRemaining(c.rows), c.remaining);
    EXPECT_EQ(LargestFitting(c.rows, c.freeBytes), c.fitting);
}

// One more than 32 bits can hold. Cut to 32 bits, FourGiB + 1 would be 1 and FourGiB would be 0,
// and the larger file would wrongly seem the one to take.
const std::int64_t FourGiB = std::int64_t{1} << 32;

INSTANTIATE_TEST_SUITE_P(
    Cases, Picking,
    ::testing::Values(
        PickCase{"all fit", {{"a", 700}, {"b", 500}, {"c", 400}, {"d", 300}}, 1000, 0, 0},
        PickCase{"only the smallest fits", {{"a", 700}, {"b", 500}, {"c", 400}, {"d", 300}}, 300, 0, 3},
        PickCase{"equal sizes: the first", {{"a", 300}, {"b", 300}}, 300, 0, 0},
        PickCase{"done rows are passed over", {{"a", 300, true}, {"b", 300}}, 1000, 1, 1},
        PickCase{"none fits", {{"a", 500}, {"b", 600}}, 400, 1, -1},
        PickCase{"unreadable free space", {{"a", 1}}, -1, 0, -1},
        PickCase{"all done", {{"a", 5, true}}, 1000, -1, -2}, PickCase{"nothing gathered", {}, 1000, -1, -2},
        PickCase{"sizes beyond 32 bits", {{"a", FourGiB + 1}, {"b", FourGiB}}, FourGiB, 0, 1}));

// ---- Spreading files over disks

class Spanning : public CopyFixture {
protected:
    Spanning() { disks.AddRemovableDrive(drive); }

    // Source files named a, b, c... in gathering order, of the given sizes.
    void MakeFiles(const std::vector<int> &sizes) {
        // Index 0 becomes "a", index 1 "b". The sizes have to be above zero, since empty files are
        // not gathered.
        for (std::size_t i = 0; i < sizes.size(); ++i)
            WriteBytes(source + QChar('a' + static_cast<int>(i)), QByteArray(sizes[i], 'x'));
    }
    // The names on a disk, without folder and size.
    QStringList NamesOn(int disk) const {
        // The simulated disk lists a file as path and size, such as "SAVER/ZANTO/a=700"; cutting
        // at the equals sign and removing the folder leaves "a".
        QStringList names;
        for (const QString &file : disks.FilesOn(disk))
            names << file.section('=', 0, 0).remove(QStringLiteral("SAVER/ZANTO/"));
        return names;
    }
    // The questions about the disk in the drive share the application's title as caption and have
    // no icon, so just the text and the buttons vary.
    void ExpectDiskBox(const ScriptedObserver::Box &box, const QString &text, unsigned buttons,
                       BoxButton byDefault) {
        EXPECT_EQ(box.request.caption, QString::fromLatin1(ApplicationTitle));
        EXPECT_EQ(box.request.text, text);
        EXPECT_EQ(box.request.buttons, buttons);
        EXPECT_EQ(box.request.defaultButton, byDefault);
        EXPECT_EQ(box.request.icon, BoxIcon::None);
    }

    const QString drive = work / "A/";
    const QString target = drive + "SAVER/ZANTO/";
};

struct LayoutCase {
    const char *label;
    std::vector<int> sizes;
    std::int64_t capacity;
    std::vector<QStringList> layout; // names per disk
};

void PrintTo(const LayoutCase &c, std::ostream *os) {
    *os << c.label;
}

class Layout : public Spanning, public ::testing::WithParamInterface<LayoutCase> {};

// Disks of 1000 bytes and files of 700, 500, 400 and 300: "a" goes first and leaves 300, which "d"
// fills exactly. Nothing fits any more, so the next disk is asked for and takes "b" and "c", with
// 100 bytes to spare.
TEST_P(Layout, FillsEachDiskWithTheLargestFilesThatFit) {
    const LayoutCase &c = GetParam();
    MakeFiles(c.sizes);
    std::vector<int> used = {disks.AddDisk(c.capacity)};
    disks.Insert(drive, used[0]);
    // Asked for another disk, the user puts a new, empty one in before pressing OK.
    observer.whileAsking = [&](CopyBox kind) {
        // Another kind of box gets no answer here, so Ask reports it as unexpected.
        if (kind != CopyBox::DiskFull)
            return;
        used.push_back(disks.AddDisk(c.capacity));
        disks.Insert(drive, used.back());
        // Pushed while the box is open: Ask runs whileAsking first and looks at the queue
        // afterwards, so this answer belongs to the same question.
        observer.answers.push_back(BoxOk);
    };

    EXPECT_EQ(engine.CopyFiles(source, target, "*"), CopyOutcome::Completed);

    std::vector<QStringList> layout;
    for (int disk : used)
        layout.push_back(NamesOn(disk));
    EXPECT_EQ(layout, c.layout);
    const auto asked = observer.BoxesOf(CopyBox::DiskFull);
    // The first disk is in the drive from the start, so there is one question fewer than there are
    // disks.
    EXPECT_EQ(asked.size(), c.layout.size() - 1);
    for (const auto &box : asked)
        ExpectDiskBox(box, "Insert", BoxOk | BoxAbort, BoxOk);
    EXPECT_EQ(observer.boxes.size(), asked.size());
    EXPECT_EQ(observer.progress.back().first, observer.progress.back().second);
    EXPECT_EQ(LeftBehind(), QStringList{});
}

// With sizes 1 and 1000 the larger "b" fills the first disk alone, though "a" was gathered first.
// With 600, 300 and 300, "b" wins over the equal "c" and leaves 100 bytes, too few for "c".
INSTANTIATE_TEST_SUITE_P(
    Cases, Layout,
    ::testing::Values(
        LayoutCase{"700 500 400 300 on disks of 1000", {700, 500, 400, 300}, 1000, {{"a", "d"}, {"b", "c"}}},
        LayoutCase{"equal largest: gathering order", {400, 400}, 500, {{"a"}, {"b"}}},
        LayoutCase{"equal fitting: gathering order", {600, 300, 300}, 1000, {{"a", "b"}, {"c"}}},
        LayoutCase{"a file as large as the disk", {1, 1000}, 1000, {{"b"}, {"a"}}},
        LayoutCase{"a disk of 4 GiB", {10, 20}, FourGiB, {{"a", "b"}}}));

// What is on a disk is flushed before the user is asked for the next one, and the last disk before
// the copy ends (and the wizard says Done); a flush that fails is asked about like a failed write.
TEST_F(Spanning, EachDiskIsFlushedBeforeTheNextIsAskedForAndBeforeTheCopyEnds) {
    MakeFiles({700, 500, 400, 300});
    disks.Insert(drive, disks.AddDisk(1000));
    QStringList events;
    bool refuseFlush = true;
    ScopedFileFault fault([&](FileOp op, const QString &path) {
        // A finished file is recognised by the rename onto its final name; paths with ".tmp"
        // belong to the unfinished copy.
        if (op == FileOp::Rename && path.startsWith(target) && !path.contains(".tmp"))
            events << "wrote " + QFileInfo(path).fileName();
        if (op != FileOp::FlushAll)
            return false;
        events << (refuseFlush ? "flush refused" : "flushed");
        // Gives true once and clears the flag, so the first flush fails and the later ones
        // succeed.
        return std::exchange(refuseFlush, false);
    });
    observer.whileAsking = [&](CopyBox kind) {
        events << (kind == CopyBox::DiskFull ? "asked for a disk" : "asked to retry");
        if (kind == CopyBox::DiskFull)
            disks.Insert(drive, disks.AddDisk(1000));
    };
    // The Retry answers the refused flush, the OK the request for the second disk.
    observer.answers = {BoxRetry, BoxOk};

    EXPECT_EQ(engine.CopyFiles(source, target, "*"), CopyOutcome::Completed);
    events << "ended";

    // "wrote d" appears once: the retry repeats the flush, not the copying. The second flush
    // belongs to the same disk and comes before the user may take it out.
    EXPECT_EQ(events, (QStringList{"wrote a", "wrote d", "flush refused", "asked to retry", "flushed",
                                   "asked for a disk", "wrote b", "wrote c", "flushed", "ended"}));
    // A flush concerns the whole disk, but the message needs a file name: it is "d", the last one
    // written.
    ExpectDiskBox(observer.BoxesOf(CopyBox::CantWrite).at(0), "CantWrite d on " + drive, BoxAbort | BoxRetry,
                  BoxRetry);
}

// The used names differ in letter case from the files, and the names expected on the disk are
// those of the files. "notes.txt" matches no mask; the unused pictures match one but are in no
// sequence.
TEST_F(Spanning, OnlyThePicturesASequenceUsesGoOnTheDisks) {
    for (const char *name : {"used.bmp", "used.JPG", "used.jpeg", "used.png", "unused.bmp", "unused.jpg",
                             "unused.PNG", "notes.txt"})
        WriteBytes(source + QString::fromLatin1(name), QByteArray(10, 'x'));
    CreateSequenceFile(source + "ZANTO.SEQ");
    AddSequence(source + "ZANTO.SEQ", {"Show"}, "bad name");
    SaveSequence(source + "ZANTO.SEQ", "Show", {"USED.BMP", "used.jpg", "Used.JPEG", "used.PNG"},
                 Method::Spin, Speed::Slow);
    const int disk = disks.AddDisk(1 << 20);
    disks.Insert(drive, disk);

    EXPECT_EQ(engine.CopyFiles(source, target, "*.BMP;*.JPG;*.JPEG;*.JPE;*.PNG;ZANTO.SEQ"),
              CopyOutcome::Completed);
    QStringList names = NamesOn(disk);
    names.sort();
    EXPECT_EQ(names, QStringList({"ZANTO.SEQ", "used.JPG", "used.bmp", "used.jpeg", "used.png"}));
}

// "b" has 1001 bytes and cannot fit on a disk of 1000, even an empty one. "a" would fit but is not
// written either, so the user is not left with part of a set.
TEST_F(Spanning, FileLargerThanTheDiskEndsBeforeAnyWrite) {
    MakeFiles({10, 1001});
    const int disk = disks.AddDisk(1000);
    disks.Insert(drive, disk);
    observer.answers = {BoxOk};

    EXPECT_EQ(engine.CopyFiles(source, target, "*"), CopyOutcome::DidNotFit);

    ASSERT_EQ(observer.boxes.size(), 1u);
    EXPECT_EQ(observer.boxes[0].kind, CopyBox::TooBig);
    EXPECT_EQ(observer.boxes[0].request.caption, "CantCopy");
    EXPECT_EQ(observer.boxes[0].request.text, "TooBig b");
    EXPECT_EQ(observer.boxes[0].request.buttons, BoxOk);
    EXPECT_EQ(observer.boxes[0].request.icon, BoxIcon::None);
    EXPECT_TRUE(observer.fileNames.empty());
    EXPECT_TRUE(NamesOn(disk).isEmpty());
}

TEST_F(Spanning, EmptyDriveAsksForADiskFirstUntilOneIsIn) {
    MakeFiles({10});
    const int disk = disks.AddDisk(1000);
    int asked = 0;
    observer.whileAsking = [&](CopyBox) {
        // No file may be announced before a disk is in the drive.
        EXPECT_TRUE(observer.fileNames.empty());
        // The first OK comes with the drive still empty and has to lead to the same question
        // again; the disk goes in during the second.
        if (++asked == 2)
            disks.Insert(drive, disk); // OK without a disk the first time
    };
    observer.answers = {BoxOk, BoxOk};

    EXPECT_EQ(engine.CopyFiles(source, target, "*"), CopyOutcome::Completed);

    const auto boxes = observer.BoxesOf(CopyBox::InsertDisk);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(observer.boxes.size(), 2u);
    for (const auto &box : boxes)
        ExpectDiskBox(box, "Insert", BoxOk | BoxCancel, BoxOk);
    EXPECT_EQ(NamesOn(disk), QStringList{"a"});
}

// The second call uses the same engine, so the files given up before have to be gathered and
// copied anew. Its queue of answers is empty: a question would fail the test.
TEST_F(Spanning, CancelOnAnEmptyDriveWritesNothingAndTheNextCallStartsAfresh) {
    MakeFiles({10, 20});
    observer.answers = {BoxCancel};
    EXPECT_EQ(engine.CopyFiles(source, target, "*"), CopyOutcome::GaveUp);
    EXPECT_TRUE(observer.fileNames.empty());

    const int disk = disks.AddDisk(1000);
    disks.Insert(drive, disk);
    EXPECT_EQ(engine.CopyFiles(source, target, "*"), CopyOutcome::Completed);
    EXPECT_EQ(NamesOn(disk), (QStringList{"a", "b"}));
    EXPECT_EQ(LeftBehind(), QStringList{});
}

// The disk holds 60 of its 100 bytes, which leaves 40 for a file of 50. As the file is smaller
// than the whole disk, this is a full disk and not a file too big. The OK comes without a swap, so
// the question is repeated.
TEST_F(Spanning, FullDiskAsksAgainOnOkAndAbortLeavesItAsItWas) {
    MakeFiles({50});
    const int disk = disks.AddDisk(100);
    disks.WriteOnDisk(disk, "junk", QByteArray(60, 'j'));
    disks.Insert(drive, disk);
    observer.answers = {BoxOk, BoxAbort};

    EXPECT_EQ(engine.CopyFiles(source, target, "*"), CopyOutcome::GaveUp);

    const auto boxes = observer.BoxesOf(CopyBox::DiskFull);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(observer.boxes.size(), 2u);
    EXPECT_EQ(disks.FilesOn(disk), QStringList{"junk=60"});
}

// ---- A disk that cannot be written

struct WriteCase {
    const char *label;
    FileOp op; // MakeFolder: the folder cannot be made; WriteChunk: the file cannot be written
    BoxButton answer;
    CopyOutcome outcome;
};

void PrintTo(const WriteCase &c, std::ostream *os) {
    *os << c.label;
}

class Unwritable : public Spanning, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(Unwritable, AsksAbortOrRetryNamingTheFileAndTheDrive) {
    const WriteCase &c = GetParam();
    MakeFiles({30, 20});
    const int disk = disks.AddDisk(1000);
    disks.Insert(drive, disk);
    // Read by the fault function, which may run on the worker's thread, and changed while the box
    // is open.
    std::atomic<bool> writeProtected{true};
    // Limited to paths on the removable drive, so operations in other folders go through.
    ScopedFileFault fault([&](FileOp op, const QString &path) {
        return writeProtected && op == c.op && path.startsWith(drive);
    });
    // Retry: the user has taken the protection off meanwhile.
    observer.whileAsking = [&](CopyBox) { writeProtected = c.answer != BoxRetry; };
    observer.answers = {c.answer};

    EXPECT_EQ(engine.CopyFiles(source, target, "*"), c.outcome);

    ASSERT_EQ(observer.boxes.size(), 1u);
    EXPECT_EQ(observer.boxes[0].kind, CopyBox::CantWrite);
    ExpectDiskBox(observer.boxes[0], "CantWrite a on " + drive, BoxAbort | BoxRetry, BoxRetry);
    const QStringList expected = c.outcome == CopyOutcome::Completed ? QStringList{"a", "b"} : QStringList{};
    EXPECT_EQ(NamesOn(disk), expected); // and no half-written file
    // After an Abort the row of "a" must still count as not done, as nothing of it is on the disk.
    EXPECT_EQ(engine.ToCopy().front().done, c.outcome == CopyOutcome::Completed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unwritable,
    ::testing::Values(WriteCase{"folder, retry", FileOp::MakeFolder, BoxRetry, CopyOutcome::Completed},
                      WriteCase{"folder, abort", FileOp::MakeFolder, BoxAbort, CopyOutcome::GaveUp},
                      WriteCase{"file, retry", FileOp::WriteChunk, BoxRetry, CopyOutcome::Completed},
                      WriteCase{"file, abort", FileOp::WriteChunk, BoxAbort, CopyOutcome::GaveUp}));

// Files go by size, so "a" is complete when the stop comes during "b", and "c" has not begun.
// Unlike on a fixed drive, the finished "a" stays on the disk; just the piece of "b" is removed.
TEST_F(Spanning, StopCutsTheFileBeingWrittenShortAndEndsWithoutRollingBack) {
    MakeFiles({300, 200, 100});
    const int disk = disks.AddDisk(1000);
    disks.Insert(drive, disk);
    observer.answers = {BoxYes};
    StopWhileCopying stop(*this, target + "b");

    EXPECT_EQ(engine.CopyFiles(source, target, "*"), CopyOutcome::Stopped);

    EXPECT_TRUE(stop.answeredWhileCopying);
    EXPECT_FALSE(stop.putInPlace);
    EXPECT_EQ(stopErrors, std::vector<QString>{"Stopped"});
    EXPECT_EQ(NamesOn(disk), QStringList{"a"});
    EXPECT_EQ(LeftBehind(), QStringList{});
}

} // namespace
} // namespace zanto::test
