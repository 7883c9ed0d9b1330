// Picked pictures copied into a picture folder: what is copied, what is refused or fails, and how a
// stop leaves the folder.
#include "PictureFiles.h"

#include "FileSystem.h"
#include "PictureBombs.h"
#include "StoreFixture.h"
#include "TestDoubles.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <iterator>
#include <mutex>
#include <sys/stat.h>

namespace zanto::test {
namespace {

// Drives CopyPicturesInto on real files in temporary folders and checks both sides of each run:
// the result for every pick and what then lies in the picture folder. Results come back in the
// order of the picks, so the tests pair them by index. A ScopedFileFault callback sits between the
// copy and the file system: returning true makes the operation fail, returning false lets it
// through, which also allows a test to count or delay operations. The progress callback works the
// other way round, where true goes on and false stops. Contents start with "BM" where a pick has
// to pass as a bitmap.
class PictureFilesTest : public PickFixture {};

// One call mixes six picks, so a refused or failed one also has to leave its neighbours alone. The
// two ways of naming old.bmp must both be seen as the same file, otherwise the picture would be
// copied onto itself.
TEST_F(PictureFilesTest, EachPickEndsInTheFolderOrSaysWhyNot) {
    WriteBytes(pictures + QStringLiteral("old.bmp"), "BM old, already there");
    WriteBytes(pictures + QStringLiteral("same.bmp"), "BM previous same");
    const QString ok = Picked(QStringLiteral("a.BMP"), "BM picture a");
    const QString replacing = Picked(QStringLiteral("same.bmp"), "BM new same");
    const QString badName = Picked(QStringLiteral(" blank.bmp"), "BM leading blank");
    // This path is only named and no file is written there, so the pick gets as far as a copy and
    // fails in it.
    const QString missing = picks / QStringLiteral("missing.bmp");
    const QString inFolder = pictures + QStringLiteral("old.bmp");
    // The picture folder reached another way still is the picture folder.
    const QString inFolderRoundabout = root / QStringLiteral("Birds/ZANTO/../ZANTO/old.bmp");

    std::vector<FileOp> copies;
    // The watcher answers false every time, so it counts the copy operations without disturbing
    // any of them.
    ScopedFileFault watch([&copies](FileOp op, const QString &) {
        if (op == FileOp::Copy)
            copies.push_back(op);
        return false;
    });
    const auto result =
        CopyPicturesInto(pictures, {ok, replacing, badName, missing, inFolder, inFolderRoundabout});

    struct Expected {
        QString name;
        PictureCopyOutcome outcome;
    };
    const Expected expected[] = {
        {QStringLiteral("a.BMP"), PictureCopyOutcome::Copied},
        {QStringLiteral("same.bmp"), PictureCopyOutcome::Copied},
        {QStringLiteral(" blank.bmp"), PictureCopyOutcome::BadName},
        {QStringLiteral("missing.bmp"), PictureCopyOutcome::Failed},
        {QStringLiteral("old.bmp"), PictureCopyOutcome::AlreadyThere},
        {QStringLiteral("old.bmp"), PictureCopyOutcome::AlreadyThere},
    };
    // An ASSERT, because the loop below indexes the expected table by the size of the result.
    ASSERT_EQ(result.size(), std::size(expected));
    for (size_t i = 0; i < result.size(); ++i) {
        EXPECT_EQ(result[i].name, expected[i].name) << i;
        EXPECT_EQ(result[i].outcome, expected[i].outcome) << i;
    }
    EXPECT_EQ(result[0].source, ok);
    // A replaced picture counts as being in the folder just like a new one, while a failed pick
    // does not.
    EXPECT_TRUE(result[1].InPictureFolder());
    EXPECT_FALSE(result[3].InPictureFolder());
    EXPECT_EQ(ReadBytes(pictures + QStringLiteral("a.BMP")), "BM picture a");
    // A pick from elsewhere replaces a picture of the same name. Only a pick that already is the
    // file in the folder leaves it alone, as old.bmp shows.
    EXPECT_EQ(ReadBytes(pictures + QStringLiteral("same.bmp")), "BM new same");
    EXPECT_EQ(ReadBytes(pictures + QStringLiteral("old.bmp")), "BM old, already there");
    EXPECT_EQ(Entries(pictures), QStringList({"a.BMP", "old.bmp", "same.bmp"}));
    // Two paths asked for each of the three copies tried (a, same, missing): none for the others.
    EXPECT_EQ(copies.size(), 6u);
}

// The failure is put in the middle: a shows that earlier work stays, c that the run goes on, and b
// that the old picture survives a copy that could not be made.
TEST_F(PictureFilesTest, RefusedCopyKeepsTheFileThereAndTheNextGoesOn) {
    WriteBytes(pictures + QStringLiteral("b.bmp"), "BM previous b");
    const QString a = Picked(QStringLiteral("a.bmp"), "BM a");
    const QString b = Picked(QStringLiteral("b.bmp"), "BM new b");
    const QString c = Picked(QStringLiteral("c.bmp"), "BM c");
    // The rule matches on the file name alone, so it fits whichever folder the asked path of b.bmp
    // lies in, and leaves a.bmp and c.bmp to succeed.
    ScopedFileFault fault([](FileOp op, const QString &path) {
        return op == FileOp::Copy && path.endsWith(QStringLiteral("/b.bmp"));
    });
    const auto result = CopyPicturesInto(pictures, {a, b, c});
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].outcome, PictureCopyOutcome::Copied);
    EXPECT_EQ(result[1].outcome, PictureCopyOutcome::Failed);
    EXPECT_EQ(result[2].outcome, PictureCopyOutcome::Copied);
    EXPECT_EQ(ReadBytes(pictures + QStringLiteral("b.bmp")), "BM previous b");
}

// The picked file exists, so the failure can only come from the target. The copy does not make
// missing folders itself; the outcome is reported in the result instead.
TEST_F(PictureFilesTest, MissingPictureFolderFailsEveryCopy) {
    const QString a = Picked(QStringLiteral("a.bmp"), "BM a");
    const auto result = CopyPicturesInto(root / QStringLiteral("Nowhere/ZANTO/"), {a});
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].outcome, PictureCopyOutcome::Failed);
}

// The callback may be asked several times for one picture, because it is also asked while a copy
// runs. The test therefore fixes only the first call, the last call and a minimum of two, not an
// exact number.
TEST_F(PictureFilesTest, ProgressNamesEachPictureInOrderBeforeItsCopy) {
    const QString a = Picked(QStringLiteral("a.bmp"), "BM a");
    const QString b = Picked(QStringLiteral("b.bmp"), "BM b");
    std::vector<std::pair<qsizetype, QString>> calls;
    CopyPicturesInto(pictures, {a, b}, [&](qsizetype position, const QString &name) {
        // Before the first call for a picture, its file is not there yet.
        if (calls.empty() || calls.back().first != position) {
            EXPECT_FALSE(QFile::exists(pictures + name)) << name.toStdString();
        }
        calls.emplace_back(position, name);
        return true;
    });
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front(), std::make_pair(qsizetype(0), QStringLiteral("a.bmp")));
    EXPECT_EQ(calls.back().first, 1);
    EXPECT_EQ(calls.back().second, QStringLiteral("b.bmp"));
}

// The callback says yes to position 0 and no to position 1. So a is copied, b is not begun, and c
// is NotReached too without needing a refusal of its own.
TEST_F(PictureFilesTest, StopBeforeACopyLeavesItAndTheRestUntouched) {
    const QString a = Picked(QStringLiteral("a.bmp"), "BM a");
    const QString b = Picked(QStringLiteral("b.bmp"), "BM b");
    const QString c = Picked(QStringLiteral("c.bmp"), "BM c");
    const auto result = CopyPicturesInto(pictures, {a, b, c},
                                         [](qsizetype position, const QString &) { return position < 1; });
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].outcome, PictureCopyOutcome::Copied);
    EXPECT_EQ(result[1].outcome, PictureCopyOutcome::NotReached);
    EXPECT_EQ(result[2].outcome, PictureCopyOutcome::NotReached);
    EXPECT_EQ(Entries(pictures), QStringList({"a.bmp"}));
}

TEST_F(PictureFilesTest, StopDuringACopyCutsItShortAndReachesNoOther) {
    WriteBytes(pictures + QStringLiteral("a.bmp"), "BM previous a");
    // Two bytes of "BM" and 3 MiB of filler, 3145730 bytes in all, give the copy real data to
    // write in chunks, so there is something to cut short.
    const QString a = Picked(QStringLiteral("a.bmp"), QByteArray("BM") + QByteArray(3 * 1024 * 1024, 'x'));
    const QString b = Picked(QStringLiteral("b.bmp"), "BM b");
    // The copy of a waits before its first chunk until the caller has been asked while it runs.
    std::mutex lock;
    // Set by the progress callback and read by the fault callback. The two may run on different
    // threads, hence the mutex around each access.
    bool askedWhileCopying = false;
    // Declared after the mutex and the flag it captures, so it is destroyed before them and cannot
    // be called with dangling references.
    ScopedFileFault slow([&](FileOp op, const QString &path) {
        if (op == FileOp::WriteChunk && path == pictures + QStringLiteral("a.bmp")) {
            // At most 400 waits of 5 ms, about two seconds. If the callback were not asked during
            // the copy, the test would go on and fail on its checks instead of hanging.
            for (int i = 0; i < 400; ++i) {
                {
                    // The guard ends with the inner block, before the sleep. Held across the
                    // sleep, it would keep the progress callback from setting the flag.
                    std::lock_guard<std::mutex> guard(lock);
                    if (askedWhileCopying)
                        break;
                }
                QThread::msleep(5);
            }
        }
        return false;
    });
    int callsForA = 0;
    const auto result = CopyPicturesInto(pictures, {a, b}, [&](qsizetype position, const QString &) {
        // Pictures after the first are allowed, so b stays uncopied only if the stop given for a
        // ends the whole run.
        if (position != 0)
            return true;
        // The first call comes before the copy of a and must say yes, or the copy would not begin.
        // The second comes while the copy is held at its first chunk; it releases the copy and
        // asks for the stop.
        if (++callsForA < 2)
            return true; // before the copy
        std::lock_guard<std::mutex> guard(lock);
        askedWhileCopying = true;
        return false; // stop while a is copied
    });
    ASSERT_EQ(result.size(), 2u);
    EXPECT_GE(callsForA, 2);
    // A copy cut short by the caller counts as not reached rather than as failed.
    EXPECT_EQ(result[0].outcome, PictureCopyOutcome::NotReached);
    EXPECT_EQ(result[1].outcome, PictureCopyOutcome::NotReached);
    // The earlier a.bmp is still whole, so the new bytes must not go over it until the copy is
    // complete.
    EXPECT_EQ(ReadBytes(pictures + QStringLiteral("a.bmp")), "BM previous a");
    EXPECT_EQ(Entries(pictures), QStringList({"a.bmp"})) << "no half file left";
}

// A pipe, a device behind a link and an empty file picked as bitmaps are turned away at once, and
// the next picture is copied; nothing of theirs reaches the folder.
TEST_F(PictureFilesTest, PipesDevicesAndEmptyFilesAreRefusedAtOnce) {
    // Opening a pipe for reading normally waits until somebody opens it for writing, and nobody
    // does here. /dev/zero, linked below, delivers bytes without end. Both have to be recognised
    // by their kind, before any reading.
    const QString pipe = picks / QStringLiteral("pipe.bmp");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString zero = picks / QStringLiteral("z.bmp");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString empty = Picked(QStringLiteral("empty.bmp"), QByteArray());
    const QString ok = Picked(QStringLiteral("ok.bmp"), "BM ok");

    QElapsedTimer clock;
    clock.start();
    const auto result = CopyPicturesInto(pictures, {pipe, zero, empty, ok});
    // A generous limit for four tiny picks. It fails the test if a refusal comes only after some
    // waiting or after much reading.
    EXPECT_LT(clock.elapsed(), 2000);

    ASSERT_EQ(result.size(), 4u);
    // The first three picks are the refused ones. They are Unreadable, not Failed: the source was
    // turned down before a copy was tried.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(result[static_cast<size_t>(i)].outcome, PictureCopyOutcome::Unreadable) << i;
    EXPECT_EQ(result[3].outcome, PictureCopyOutcome::Copied);
    EXPECT_EQ(Entries(pictures), QStringList({"ok.bmp"}));
}

// A link standing in the picture folder under the picked name is replaced by the picture; what it
// leads to, or would create, outside the folder stays as it was.
TEST_F(PictureFilesTest, ALinkInThePictureFolderIsReplacedNeverWrittenThrough) {
    TempFolder outside;
    WriteBytes(outside / QStringLiteral("victim.txt"), "precious");
    // Both links carry the names of the picks. This one leads to an existing file, which a write
    // through it would overwrite; the next leads to a missing one, which a write through it would
    // create.
    ASSERT_TRUE(QFile::link(outside / QStringLiteral("victim.txt"), pictures + QStringLiteral("photo.bmp")));
    ASSERT_TRUE(
        QFile::link(outside / QStringLiteral("created.txt"), pictures + QStringLiteral("dangling.bmp")));
    const QString photo = Picked(QStringLiteral("photo.bmp"), "BM photo");
    const QString dangling = Picked(QStringLiteral("dangling.bmp"), "BM dangling");

    const auto result = CopyPicturesInto(pictures, {photo, dangling});

    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].outcome, PictureCopyOutcome::Copied);
    EXPECT_EQ(result[1].outcome, PictureCopyOutcome::Copied);
    EXPECT_EQ(ReadBytes(outside / QStringLiteral("victim.txt")), "precious");
    EXPECT_FALSE(QFileInfo::exists(outside / QStringLiteral("created.txt")));
    // Reading photo.bmp would follow a link and show the right bytes even after a write through
    // it, so the kind of the entry is checked on its own.
    EXPECT_FALSE(QFileInfo(pictures + QStringLiteral("photo.bmp")).isSymLink());
    EXPECT_EQ(ReadBytes(pictures + QStringLiteral("photo.bmp")), "BM photo");
    EXPECT_EQ(ReadBytes(pictures + QStringLiteral("dangling.bmp")), "BM dangling");
}

// A picture folder, or the project folder above it, that is a link to another folder: nothing is
// written through it, and every picture says why.
TEST_F(PictureFilesTest, APickIntoALinkedPictureFolderWritesNothing) {
    TempFolder outside;
    WriteBytes(outside / QStringLiteral("a.BMP"), "BM precious");
    const QString linkedPictures = root / QStringLiteral("Linked/ZANTO");
    // The parent has to exist before a link can be made inside it.
    MakeFolder(root / QStringLiteral("Linked"));
    ASSERT_TRUE(QFile::link(outside.Path(), linkedPictures));
    const QString linkedProject = root / QStringLiteral("Elsewhere");
    ASSERT_TRUE(QFile::link(root / QStringLiteral("Birds"), linkedProject));
    // Named like the file in the outside folder, so a copy through the link would overwrite "BM
    // precious" and show up below.
    const QString a = Picked(QStringLiteral("a.BMP"), "BM new a");
    // Begins like a JPEG but cannot be decoded. LinkedFolder, not Unreadable, is expected for it
    // as well, so the folder is judged before the picture's content.
    const QString photo = Picked(QStringLiteral("photo.jpg"), "\xFF\xD8\xFF not read");

    // The first path ends in a link. In the second, only the project part is a link, to Birds, and
    // the ZANTO folder below it is real, so checking the last folder alone would not be enough.
    for (const QString &folder :
         {linkedPictures + QLatin1Char('/'), linkedProject + QStringLiteral("/ZANTO/")}) {
        SCOPED_TRACE(folder.toStdString());
        const auto result = CopyPicturesInto(folder, {a, photo});
        ASSERT_EQ(result.size(), 2u);
        for (const PickedPicture &picture : result)
            EXPECT_EQ(picture.outcome, PictureCopyOutcome::LinkedFolder);
    }
    EXPECT_EQ(ReadBytes(outside / QStringLiteral("a.BMP")), "BM precious");
    EXPECT_EQ(Entries(outside.Path()), QStringList({"a.BMP"}));
    EXPECT_TRUE(Entries(pictures).isEmpty());
}

// What a picked file is comes from its content, and a file that cannot be read says why.
TEST_F(PictureFilesTest, EachPictureIsTakenForWhatItHoldsAndAnUnreadableOneSaysWhy) {
    // A genuine JPEG made in memory. It serves whole under a .bmp name and cut in half as the
    // damaged case.
    const QByteArray jpeg = [] {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return bytes;
    }();
    struct Case {
        const char *name;
        QByteArray bytes;
        PictureCopyOutcome outcome;
        DecodeFailure failure;
        // The name expected in the picture folder, or null when nothing may arrive there.
        const char *stored;
    };
    // The name given to a pick does not decide. JPEG bytes in photo-as.bmp are stored as
    // photo-as.JPG, while a letter named .jpg is no picture. The JPEG cut in half and the bare
    // JPEG signature are recognised and then found damaged, and the 60000 by 17000 PNG, about a
    // billion pixels, is over budget.
    const Case cases[] = {
        {"photo-as.bmp", jpeg, PictureCopyOutcome::Stored, DecodeFailure::None, "photo-as.JPG"},
        {"bitmap.bmp", "BM a bitmap", PictureCopyOutcome::Copied, DecodeFailure::None, "bitmap.bmp"},
        {"letter.jpg", "Dear reader, this is no photo.", PictureCopyOutcome::Unreadable,
         DecodeFailure::NotAPicture, nullptr},
        {"cut.jpg", jpeg.left(jpeg.size() / 2), PictureCopyOutcome::Unreadable, DecodeFailure::Damaged,
         nullptr},
        {"no-header.jpg", "\xFF\xD8\xFF\xE0 rest", PictureCopyOutcome::Unreadable, DecodeFailure::Damaged,
         nullptr},
        {"huge.png", PngDeclaring(60000, 17000), PictureCopyOutcome::Unreadable, DecodeFailure::OverBudget,
         nullptr},
        {"icon.bmp", IconWrapping(PngTextChunkBomb()), PictureCopyOutcome::Unreadable,
         DecodeFailure::NotAPicture, nullptr},
    };
    QStringList sources;
    // Added in table order, so result i belongs to case i.
    for (const Case &c : cases)
        sources.append(Picked(QString::fromLatin1(c.name), c.bytes));
    const auto result = CopyPicturesInto(pictures, sources);
    ASSERT_EQ(result.size(), std::size(cases));
    QStringList stored;
    for (size_t i = 0; i < result.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(result[i].outcome, cases[i].outcome);
        EXPECT_EQ(result[i].failure, cases[i].failure);
        if (cases[i].stored) {
            EXPECT_EQ(result[i].name, QString::fromLatin1(cases[i].stored));
            stored.append(QString::fromLatin1(cases[i].stored));
        }
    }
    EXPECT_EQ(ReadBytes(pictures + QStringLiteral("photo-as.JPG")), jpeg) << "a JPEG is kept as it is";
    // The table lists photo-as.JPG before bitmap.bmp, whereas the folder is listed by name.
    // Without sorting, the comparison would depend on the order of the cases.
    stored.sort();
    EXPECT_EQ(Entries(pictures), stored);
}

} // namespace
} // namespace zanto::test
