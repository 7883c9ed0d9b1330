// The built ZANTO.SCR started as a process, as the wizard and Windows start it: a copy of the
// program with its files beside it.
#include "PictureBombs.h"
#include "SaverFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <functional>
#include <sys/stat.h>

namespace zanto::test {
namespace {

// Starts the engine as a separate process on a saver folder built for the test, and judges it by
// exit code, standard error and the frames it writes. A test fills a SaverFolder, gets the
// program's path from PlaceEngine and hands it to RunProcess, whose time limit turns a hang into a
// failure. Code -1 stands for a process that did not start or finish, -2 for one that crashed.
// Render tests reduce frames to colour names and compare them with the timetable of the show; the
// others end a running saver by key or signal.
struct Finished {
    int code = -1;
    QByteArray errors;
};

// Runs a program to its end and returns its exit code with its error output. The environment
// replaces the inherited one completely, so callers start from systemEnvironment() and change
// single entries.
Finished RunProcess(const QString &program, const QStringList &arguments,
                    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                    int waitMs = 60000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // This is also false when the program could not be started, so that case ends in code -1 as
    // well.
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        // The second wait collects the killed process, so that the QProcess is not destroyed while
        // it still runs. Errors written before the kill are dropped with the empty result.
        process.waitForFinished();
        return {};
    }
    // The exit code has no meaning after a crash. The value -2 matches none of the codes the tests
    // expect, so a crash cannot pass for an orderly end.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            process.readAllStandardError()};
}

// The frame size is fixed at 160x100, and tests that cut areas out of a frame rely on it. Frames
// divided by fps gives the length of show that is rendered.
QStringList RenderArguments(const QString &folder, int frames, int fps, int seed) {
    return {QStringLiteral("--render"), folder,
            QStringLiteral("--frames"), QString::number(frames),
            QStringLiteral("--size"),   QStringLiteral("160x100"),
            QStringLiteral("--fps"),    QString::number(fps),
            QStringLiteral("--seed"),   QString::number(seed)};
}

// Frames count from 1 and are padded to five digits: 2 gives "frame-00002.png". Frame n shows the
// moment (n - 1) / fps.
QString FramePath(const QString &folder, int n) {
    return folder + QStringLiteral("/frame-%1.png").arg(n, 5, 10, QLatin1Char('0'));
}

TEST(EngineRender, ColoursDominateInTurnAtTheSpeed) {
    SaverFolder saver;
    saver.WriteThreeColours(QStringLiteral("Spin|6|1"));
    const QString engine = PlaceEngine(saver);
    const QString out = saver.Path() + QStringLiteral("frames");
    // 4 frames a second for 10 s: each picture takes 1.5 s to spin in and stands 1 s.
    ASSERT_EQ(RunProcess(engine, RenderArguments(out, 40, 4, 1)).code, 0);
    // The render must stop at the number asked for, not one frame later.
    ASSERT_FALSE(QFile::exists(FramePath(out, 41)));
    // Collects the colours in the order in which they stand. Changes show as "mixed" or "black"
    // and are skipped, and a colour repeated over neighbouring frames is entered once.
    QStringList standing;
    for (int n = 1; n <= 40; ++n) {
        const QImage frame(FramePath(out, n));
        // A frame that was not written loads as an empty image, and its size stops the test here.
        ASSERT_EQ(frame.size(), QSize(160, 100)) << n;
        const QString colour = DominantColour(frame);
        if (colour != QStringLiteral("mixed") && colour != QStringLiteral("black") &&
            (standing.isEmpty() || standing.last() != colour))
            standing.append(colour);
    }
    // The 40 frames cover 0 to 9.75 s at 2.5 s for a picture. Red stands from 1.5 s, green from 4
    // s, blue from 6.5 s and red again from 9 s, which makes four entries.
    EXPECT_EQ(standing, QStringList({"red", "green", "blue", "red"}));
    // Frames at 2.0 s, 4.5 s and 7.0 s fall in the stand of the first, second and third picture;
    // at 8.0 s the first comes back in.
    EXPECT_EQ(DominantColour(QImage(FramePath(out, 9))), QStringLiteral("red"));
    // Frame 19 is (19 - 1) / 4 = 4.5 s, halfway through green's stand from 4 s to 5 s.
    EXPECT_EQ(DominantColour(QImage(FramePath(out, 19))), QStringLiteral("green"));
    EXPECT_EQ(DominantColour(QImage(FramePath(out, 29))), QStringLiteral("blue"));
    // Frame 33 is 8.0 s, inside the change from blue to red that runs from 7.5 s to 9 s.
    EXPECT_EQ(DominantColour(QImage(FramePath(out, 33))), QStringLiteral("mixed"));
}

// The preview of one sequence from one of its pictures: that sequence alone, from that picture on,
// then from its start; the other sequences never show. Also when the sequence is shuffled.
TEST(EngineRender, OneSequenceFromAChosenPictureShowsThatSequenceAlone) {
    // The first pass plays in file order, the second adds the shuffle line to the chosen sequence.
    for (const QString &extra : {QString(), QStringLiteral("Order=Shuffle\r\n")}) {
        SCOPED_TRACE(extra.toStdString());
        SaverFolder saver;
        saver.WriteSettings();
        for (const auto &[name, colour] : {std::pair{"red.bmp", Qt::red}, std::pair{"green.bmp", Qt::green},
                                           std::pair{"blue.bmp", Qt::blue}})
            saver.WriteBitmap(QString::fromLatin1(name), {320, 240}, colour);
        // The blue sequence comes first in the file on purpose: a blue frame then shows that the
        // switch was ignored, and the run without the switch must begin with it.
        saver.WriteSequences(
            {{QStringLiteral("Sky"), QStringLiteral("Spin|2|1"), {QStringLiteral("blue.bmp")}},
             {QStringLiteral("Birds"),
              QStringLiteral("Spin|2|1"),
              {QStringLiteral("red.bmp"), QStringLiteral("green.bmp")},
              extra}});
        const QString engine = PlaceEngine(saver);
        const QString out = saver.Path() + QStringLiteral("frames");
        // 4 frames a second for 9 s: each picture spins in for 0.5 s and stands 1 s.
        QStringList arguments = RenderArguments(out, 36, 4, 7);
        // The name is given in another case than in the file, where it is "Birds", so the match
        // must not depend on case. Pictures count from 1, which makes number 2 the green one.
        arguments << QStringLiteral("--sequence") << QStringLiteral("BIRDS") << QStringLiteral("--first")
                  << QStringLiteral("2");
        ASSERT_EQ(RunProcess(engine, arguments).code, 0);
        QStringList standing;
        for (int n = 1; n <= 36; ++n) {
            const QString colour = DominantColour(QImage(FramePath(out, n)));
            if (colour != QStringLiteral("mixed") && colour != QStringLiteral("black") &&
                (standing.isEmpty() || standing.last() != colour))
                standing.append(colour);
        }
        // Nine seconds at 1.5 s for a picture give six stands, but equal neighbours are merged, so
        // the list can be shorter. The check also protects first() below from an empty list.
        ASSERT_GE(standing.size(), 3);
        EXPECT_EQ(standing.first(), QStringLiteral("green"));
        EXPECT_FALSE(standing.contains(QStringLiteral("blue"))) << standing.join(u' ').toStdString();
        // The exact order is known only without shuffling. The shuffled pass is held to its first
        // picture and to the absence of blue.
        if (extra.isEmpty()) {
            EXPECT_EQ(standing.mid(0, 4), QStringList({"green", "red", "green", "red"}));
        }
        // Without the switch the saver plays every sequence, from the first.
        const QString all = saver.Path() + QStringLiteral("all");
        // A folder of its own keeps these frames apart from those of the first run. Frame 4 is
        // 0.75 s, after the 0.5 s change, so the first picture already stands.
        ASSERT_EQ(RunProcess(engine, RenderArguments(all, 4, 4, 7)).code, 0);
        EXPECT_EQ(DominantColour(QImage(FramePath(all, 4))), QStringLiteral("blue"));
    }
}

TEST(EngineRender, SameSeedSameBytes) {
    SaverFolder saver;
    // The Random method gives the seed something to decide.
    saver.WriteThreeColours(QStringLiteral("Random|6|1"));
    const QString engine = PlaceEngine(saver);
    const QString a = saver.Path() + QStringLiteral("a"), b = saver.Path() + QStringLiteral("b"),
                  c = saver.Path() + QStringLiteral("c");
    ASSERT_EQ(RunProcess(engine, RenderArguments(a, 40, 5, 42)).code, 0);
    ASSERT_EQ(RunProcess(engine, RenderArguments(b, 40, 5, 42)).code, 0);
    ASSERT_EQ(RunProcess(engine, RenderArguments(c, 40, 5, 43)).code, 0);
    bool seedMatters = false;
    for (int n = 1; n <= 40; ++n) {
        const QByteArray bytes = ReadBytes(FramePath(a, n));
        // Two frames that were both left unwritten would compare as equal, so an empty one ends
        // the test first.
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(bytes, ReadBytes(FramePath(b, n))) << n;
        // One differing frame is enough. Frames in which a picture simply stands may well be the
        // same under both seeds.
        seedMatters = seedMatters || bytes != ReadBytes(FramePath(c, n));
    }
    EXPECT_TRUE(seedMatters);
}

TEST(EngineRender, BrokenSaverRendersTheCalmScreen) {
    SaverFolder saver;
    saver.WriteSettings();
    // A good bitmap one level above the picture folder. If the "../" in the sequence were
    // followed, the frames would turn red.
    SaverFolder::WriteBitmapAt(saver.Path() + QStringLiteral("secret.bmp"), {40, 40}, Qt::red);
    // The length is given because the data contains zero bytes, at which a plain string would end.
    // These six bytes are just the start of a bitmap header.
    WriteBytes(saver.PictureFolder() + QStringLiteral("cut.bmp"), QByteArray("BM\x36\x10\0\0", 6));
    saver.WriteSequences(
        {{QStringLiteral("S"),
          QStringLiteral("Random|6|1"),
          {QStringLiteral("../secret.bmp"), QStringLiteral("cut.bmp"), QStringLiteral("none.bmp")}},
         {QStringLiteral("Empty"), QStringLiteral("Spin|6|1"), {}}});
    // By now each entry is unusable for its own reason: one lies outside the folder, one is cut
    // short, one does not exist, and the second sequence has no pictures.
    const QString engine = PlaceEngine(saver);
    const QString out = saver.Path() + QStringLiteral("frames");
    ASSERT_EQ(RunProcess(engine, RenderArguments(out, 6, 1, 1)).code, 0);
    for (int n = 1; n <= 6; ++n) {
        const QImage frame(FramePath(out, n));
        EXPECT_EQ(DominantColour(frame), QStringLiteral("black")) << n;
        // A frame can be mostly black and still hold something bright, so the brightest spot is
        // limited as well.
        EXPECT_LT(Brightest(frame), 100) << n;
    }
}

// A frame name already taken by a link or a pipe is written like every other file: never through
// the link, never into the pipe (so no wait for a reader); the render stops with the line and code 1.
TEST(EngineRender, FrameNamesTakenByALinkOrAPipeAreNotWrittenThrough) {
    SaverFolder saver;
    saver.WriteThreeColours(QStringLiteral("Spin|6|1"));
    const QString engine = PlaceEngine(saver);
    const QString outside = saver.Path() + QStringLiteral("precious.txt");
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "pipe");
        // Each pass gets its own folder, so the second does not meet the frames of the first.
        const QString out = saver.Path() + (link ? QStringLiteral("linked") : QStringLiteral("piped"));
        MakeFolder(out);
        // Written anew in both passes, so that the check of its content starts from a known state.
        WriteBytes(outside, "precious");
        if (link)
            ASSERT_TRUE(QFile::link(outside, FramePath(out, 2)));
        else
            ASSERT_EQ(::mkfifo(QFile::encodeName(FramePath(out, 2)).constData(), 0600), 0);
        // Opening a pipe for writing waits until somebody reads from it. Such a wait would run
        // into the 30 s limit and give -1 instead of the expected 1.
        const Finished finished = RunProcess(engine, RenderArguments(out, 3, 1, 1),
                                             QProcessEnvironment::systemEnvironment(), 30000);
        EXPECT_EQ(finished.code, 1) << "hangs, or wrote through";
        EXPECT_TRUE(finished.errors.contains("cannot write")) << finished.errors.toStdString();
        EXPECT_EQ(ReadBytes(outside), "precious");
        const QFileInfo taken(FramePath(out, 2));
        // The link must still be a link and not have been replaced by a picture; in the pipe pass
        // the same line expects that there is none.
        EXPECT_EQ(taken.isSymLink(), link);
        EXPECT_EQ(QImage(FramePath(out, 1)).size(), QSize(160, 100));
        // Frame 2 is the one taken, so frame 1 exists and the render must not go on to frame 3.
        // The folder then holds two entries, frame 1 and the taken name.
        EXPECT_FALSE(QFile::exists(FramePath(out, 3)));
        // Nothing is left beside the frames.
        EXPECT_EQ(
            QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
            2);
    }
}

// A photo taken with the camera turned stands upright in the show: stored red left of blue, with an
// EXIF orientation that says "turn it a quarter clockwise", it shows red above blue.
TEST(EngineRender, TurnedPhotoStandsUpright) {
    SaverFolder saver;
    saver.WriteSettings();
    // The left half, x below 80, is red and the right half blue. A quarter turn clockwise brings
    // the left side to the top.
    QImage stored(160, 120, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 80; ++x)
            stored.setPixel(x, y, qRgb(255, 0, 0));
    WriteBytes(saver.PictureFolder() + QStringLiteral("turned.jpg"),
               WithOrientation(JpegOf(stored), 6, true));
    // With a single picture in the show, whatever stands in the frame can only be this photo.
    saver.WriteSequences({{QStringLiteral("S"), QStringLiteral("Spin|0|1"), {QStringLiteral("turned.jpg")}}});
    const QString engine = PlaceEngine(saver);
    const QString out = saver.Path() + QStringLiteral("frames");
    ASSERT_EQ(RunProcess(engine, RenderArguments(out, 2, 1, 1)).code, 0);
    // At one frame a second, frame 2 is the moment 1.0 s.
    const QImage frame(FramePath(out, 2));
    // Upright it is 120 x 160, shown at 75 x 100 in the middle of the frame: red above, blue below.
    EXPECT_EQ(DominantColour(frame.copy(50, 5, 60, 40)), QStringLiteral("red"));
    // Scaling 160 to 100 makes the width 120 x 0.625 = 75, so the picture covers about x 43 to 117
    // and the colours meet at y 50. The samples keep clear of those edges, where scaling and JPEG
    // blend the colours.
    EXPECT_EQ(DominantColour(frame.copy(50, 55, 60, 40)), QStringLiteral("blue"));
    // The strip left of the picture stays black. A photo shown unturned would be 133 wide and
    // reach into it.
    EXPECT_EQ(DominantColour(frame.copy(0, 0, 35, 100)), QStringLiteral("black"));
}

// A file that is not what it seems, in place of one the engine reads: each is passed over at once
// (no wait on a pipe, no endless read, nothing outside the picture folder), and the show goes on
// with what is left. The timeout only marks a hang.
struct NotWhatItSeemsCase {
    // Also becomes the test's name through CaseName, so two cases must differ in their letters or
    // digits.
    const char *what;
    // Called on a complete saver, before the engine is placed and started.
    std::function<void(SaverFolder &)> spoil;
    QString shown; // the colour that stands after the first change
};

// mkfifo fails on a name that exists, so the file is removed first; removing one that is not there
// does no harm. A failed ASSERT leaves this function only, and the caller goes on.
void MakePipe(const QString &path) {
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
}

// QFile::link does not overwrite, so the old file has to go first.
void MakeLink(const QString &target, const QString &path) {
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
}

// The colour that stands after the first change of a saver of red, green and blue pictures of the
// kind `extension` names, spoiled by `spoil`; rendered at 4 frames a second, so the first picture
// stands from 1.5 s to 2.5 s.
QString ShownAfterSpoiling(const std::function<void(SaverFolder &)> &spoil,
                           const QString &extension = QStringLiteral("bmp")) {
    SaverFolder saver;
    saver.WriteThreeColours(QStringLiteral("Spin|6|1"), QStringLiteral("1"), extension);
    // Comes after the pictures and settings are written, since the cases replace files that must
    // already be there.
    spoil(saver);
    const QString engine = PlaceEngine(saver);
    const QString out = saver.Path() + QStringLiteral("frames");
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns nothing.
    // After a failed run the colour is still read and reported.
    EXPECT_EQ(RunProcess(engine, RenderArguments(out, 9, 4, 1)).code, 0);
    // Frame 9 at four a second is 2.0 s, the middle of the first stand.
    return DominantColour(QImage(FramePath(out, 9)));
}

// GoogleTest does not accept blanks or punctuation in the names of parameter cases, so they are
// dropped: "pipe settings file" becomes "pipesettingsfile".
std::string CaseName(const char *what) {
    std::string name;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // have.
    for (const char *c = what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

class EngineNotWhatItSeems : public ::testing::TestWithParam<NotWhatItSeemsCase> {};

// A hang shows in the exit code checked inside ShownAfterSpoiling, a wrong picture in the colour
// compared here.
TEST_P(EngineNotWhatItSeems, RendersWithoutWaiting) {
    EXPECT_EQ(ShownAfterSpoiling(GetParam().spoil), GetParam().shown);
}

// The expected colour depends on what is lost. Without a usable sequence file or picture folder
// there is nothing to show and the screen stays black; without the settings the show still runs
// and begins with red.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineNotWhatItSeems,
    ::testing::Values(
        NotWhatItSeemsCase{"picture folder linked out of the engine's folder",
                           [](SaverFolder &s) {
                               // Static, because the engine starts after this function has
                               // returned and the moved pictures must still be there. The folder
                               // itself is good, so its place is the sole reason to refuse it.
                               static TempFolder outside;
                               const QString moved = outside / QStringLiteral("pictures");
                               QDir().rename(s.PictureFolder(), moved);
                               // PictureFolder() ends in a slash, which the name of a link must
                               // not have, so the last character is cut off.
                               MakeLink(moved, s.PictureFolder().chopped(1));
                           },
                           QStringLiteral("black")},
        NotWhatItSeemsCase{"pipe sequence file",
                           [](SaverFolder &s) { MakePipe(s.PictureFolder() + QStringLiteral("ZANTO.SEQ")); },
                           QStringLiteral("black")},
        NotWhatItSeemsCase{"sequence file linked to /dev/zero",
                           [](SaverFolder &s) {
                               // The device delivers zeros without end, so a reader that waits for
                               // the end of the file would not return.
                               MakeLink(QStringLiteral("/dev/zero"),
                                        s.PictureFolder() + QStringLiteral("ZANTO.SEQ"));
                           },
                           QStringLiteral("black")},
        NotWhatItSeemsCase{"settings file linked to /dev/zero",
                           [](SaverFolder &s) {
                               // Red is expected: unreadable settings must not stop the pictures
                               // from being shown.
                               MakeLink(QStringLiteral("/dev/zero"), s.Path() + QStringLiteral("ZANTO.INI"));
                           },
                           QStringLiteral("red")},
        NotWhatItSeemsCase{"pipe settings file",
                           [](SaverFolder &s) { MakePipe(s.Path() + QStringLiteral("ZANTO.INI")); },
                           QStringLiteral("red")}),
    [](const ::testing::TestParamInfo<NotWhatItSeemsCase> &row) { return CaseName(row.param.what); });

// The same for the first picture of a saver of bitmaps, of JPEG photos and of PNG pictures: each
// spoiled one is passed over and the green picture after it stands.
struct SpoiledPictureCase {
    const char *what;
    // The path is passed in because its extension changes with the kind of saver under test.
    std::function<void(SaverFolder &, const QString &picture)> spoil;
};

// GoogleTest finds this function through the type's namespace and prints the description in
// messages, instead of the raw bytes of the struct.
void PrintTo(const SpoiledPictureCase &row, std::ostream *os) {
    *os << row.what;
}

// The parameter pairs a file extension with a way of spoiling, so each case runs for the three
// kinds of picture.
class EngineSpoiledPicture : public ::testing::TestWithParam<std::tuple<const char *, SpoiledPictureCase>> {};

TEST_P(EngineSpoiledPicture, IsPassedOverWithoutWaiting) {
    const QString extension = QString::fromLatin1(std::get<0>(GetParam()));
    const auto &spoil = std::get<1>(GetParam()).spoil;
    // The red picture is the first of the show. If it is passed over, green takes the first stand;
    // red would mean that the spoiled file was shown after all, black that the show stopped.
    EXPECT_EQ(ShownAfterSpoiling(
                  [&](SaverFolder &s) { spoil(s, s.PictureFolder() + QStringLiteral("red.") + extension); },
                  extension),
              QStringLiteral("green"));
}

// The first `fraction` of a photo-like JPEG (gradients and noise, so its picture data is long).
QByteArray PhotoJpegPart(double fraction) {
    QImage image(400, 300, QImage::Format_RGB32);
    // A fixed start value gives the same picture, and so the same cut, in each run.
    quint32 noise = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // A linear congruential step; the unsigned product wraps at 32 bits, which is intended
            // and well defined.
            noise = noise * 1664525u + 1013904223u;
            // Takes the top five bits, a value from 0 to 31.
            const int n = int(noise >> 27);
            // Red lies between 200 and 231, so the sum needs no limit. Green can pass 255 and is
            // wrapped by the mask; blue stays below 150.
            image.setPixel(x, y, qRgb(200 + n, (x / 2 + n) & 255, (y / 2) & 255));
        }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    // The cut is made from the end, so the header with the picture's size survives and the damage
    // appears only while the picture data is decoded.
    return jpeg.left(qsizetype(double(jpeg.size()) * fraction));
}

// Three extensions times ten cases give 30 tests. The PNG and JPEG contents are also written under
// the other extensions, so a file whose name does not fit its content is covered too.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EngineSpoiledPicture,
    ::testing::Combine(::testing::Values("bmp", "jpg", "png"),
                       ::testing::Values(SpoiledPictureCase{"pipe", [](SaverFolder &,
                                                                       const QString &p) { MakePipe(p); }},
                                         SpoiledPictureCase{"linked to a device",
                                                            [](SaverFolder &, const QString &p) {
                                                                MakeLink(QStringLiteral("/dev/zero"), p);
                                                            }},
                                         SpoiledPictureCase{"linked out of the picture folder",
                                                            [](SaverFolder &s, const QString &p) {
                                                                // The picture stays intact and moves one level up,
                                                                // next to the engine. The link to it could be read
                                                                // without trouble, so it is refused for leading out
                                                                // of the picture folder.
                                                                const QString outside =
                                                                    s.Path() + QFileInfo(p).fileName();
                                                                ASSERT_TRUE(QFile::rename(p, outside));
                                                                MakeLink(outside, p);
                                                            }},
                                         SpoiledPictureCase{"PNG whose text chunk declares two gigabytes",
                                                            [](SaverFolder &, const QString &p) {
                                                                WriteBytes(p, PngTextChunkBomb());
                                                            }},
                                         SpoiledPictureCase{"PNG declaring 60000 by 17000",
                                                            [](SaverFolder &, const QString &p) {
                                                                // That is 1020 million pixels, about 4 GB at four
                                                                // bytes each, promised by a small file.
                                                                WriteBytes(p, PngDeclaring(60000, 17000));
                                                            }},
                                         SpoiledPictureCase{"progressive JPEG declaring 40000 square",
                                                            [](SaverFolder &, const QString &p) {
                                                                // 40000 x 40000 is 1.6 thousand million pixels.
                                                                WriteBytes(p,
                                                                           ProgressiveJpegDeclaring(40000));
                                                            }},
                                         SpoiledPictureCase{"JPEG declaring more than its bytes hold",
                                                            [](SaverFolder &, const QString &p) {
                                                                WriteBytes(p, JpegDeclaring(32000, false));
                                                            }},
                                         SpoiledPictureCase{"JPEG cut off in its picture data",
                                                            [](SaverFolder &, const QString &p) {
                                                                // Decoders often deliver the rows read so far. The
                                                                // part left here would be enough for a visible
                                                                // picture, yet the file has to be passed over.
                                                                WriteBytes(p, PhotoJpegPart(0.6));
                                                            }},
                                         SpoiledPictureCase{"PNG cut off in its picture data",
                                                            [](SaverFolder &, const QString &p) {
                                                                // The photo is red like the picture it replaces, so
                                                                // a partly decoded one would show as red and not as
                                                                // green.
                                                                QImage photo(400, 300, QImage::Format_RGB32);
                                                                photo.fill(Qt::red);
                                                                QByteArray png;
                                                                QBuffer buffer(&png);
                                                                buffer.open(QIODevice::WriteOnly);
                                                                photo.save(&buffer, "PNG");
                                                                // Keeps the first two thirds: the header is whole,
                                                                // but the data and the closing chunk are cut off.
                                                                WriteBytes(p, png.left(png.size() * 2 / 3));
                                                            }},
                                         SpoiledPictureCase{"JPEG with corrupt picture data",
                                                            [](SaverFolder &, const QString &p) {
                                                                QByteArray jpeg = PhotoJpegPart(1.0);
                                                                // Overwrites 64 bytes in the middle and leaves
                                                                // header and length as they were. The values depend
                                                                // on the position alone, so the damage is the same
                                                                // in each run.
                                                                for (qsizetype i = jpeg.size() / 2;
                                                                     i < jpeg.size() / 2 + 64; ++i)
                                                                    jpeg[i] = char(i * 37);
                                                                WriteBytes(p, jpeg);
                                                            }})),
    [](const ::testing::TestParamInfo<std::tuple<const char *, SpoiledPictureCase>> &row) {
        // The extension keeps the names apart, since the same cases occur once for each kind:
        // "bmp_pipe", "jpg_pipe" and "png_pipe".
        return std::string(std::get<0>(row.param)) + "_" + CaseName(std::get<1>(row.param).what);
    });

// Thousands of sequences: the file is read once, so the first frames come as for a few.
TEST(EngineRender, FourThousandSequencesStart) {
    SaverFolder saver;
    saver.WriteSettings();
    saver.WriteBitmap(QStringLiteral("red.bmp"), {40, 30}, Qt::red);
    saver.WriteBitmap(QStringLiteral("blue.bmp"), {40, 30}, Qt::blue);
    QList<SequenceText> sequences;
    // Odd numbers show red and even ones blue, so the first sequence, S1, is a red one.
    for (int i = 1; i <= 4000; ++i)
        sequences.append({QStringLiteral("S%1").arg(i),
                          QStringLiteral("Spin|6|1"),
                          {i % 2 ? QStringLiteral("red.bmp") : QStringLiteral("blue.bmp")}});
    saver.WriteSequences(sequences);
    const QString engine = PlaceEngine(saver);
    const QString out = saver.Path() + QStringLiteral("frames");
    // The limit is twice the usual one, which leaves room for a slow machine while a start that
    // grows out of hand still fails.
    ASSERT_EQ(
        RunProcess(engine, RenderArguments(out, 9, 4, 1), QProcessEnvironment::systemEnvironment(), 120000)
            .code,
        0);
    // Frame 9 is 2.0 s, when the first picture of S1 stands.
    EXPECT_EQ(DominantColour(QImage(FramePath(out, 9))), QStringLiteral("red"));
}

// A bitmap whose header promises rows far past the limit (a sparse file: it takes no disk), one
// just within it that is read at length, and a compressed picture of 20000 x 20000 named ".BMP":
// a key ends the saver while they are being read.
TEST(EngineSaver, AKeyEndsTheSaverDuringHugePictures) {
    SaverFolder saver;
    saver.WriteSettings();
    QStringList names;
    // Writes just a 54 byte header and then stretches the file to the size that the header
    // promises. The name joins the sequence only when the file could be made.
    auto sparseBitmap = [&](const QString &name, qint32 width, qint32 height, quint16 bits) {
        QByteArray header(54, '\0');
        // Bitmap rows are padded to a multiple of four bytes. The 64 bit type is needed for the
        // file size: 2^20 rows of 2^20 bytes are 2^40 bytes.
        const qint64 rowBytes = ((qint64(width) * bits + 31) / 32) * 4;
        // Bitmap headers store their numbers with the low byte first, whatever the machine does.
        auto put32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, header.data() + at); };
        header[0] = 'B';
        header[1] = 'M';
        // Pixel data starts after the 14 byte file header and the 40 byte info header. The info
        // header itself begins at 14 with its own size, followed by width and height.
        put32(10, 54);
        put32(14, 40);
        put32(18, quint32(width));
        put32(22, quint32(height));
        // One colour plane, the value the format requires, followed by the bits of a pixel.
        qToLittleEndian<quint16>(1, header.data() + 26);
        qToLittleEndian<quint16>(bits, header.data() + 28);
        QFile file(saver.PictureFolder() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(header);
        // Growing the file without writing leaves a hole that reads as zeros, on file systems that
        // support it.
        ASSERT_TRUE(file.resize(54 + rowBytes * height));
        names.append(name);
    };
    MakeFolder(saver.PictureFolder());
    // 2^20 x 2^20 pixels of one byte make one terabyte for each of the four files.
    for (int i = 0; i < 4; ++i)
        sparseBitmap(QStringLiteral("terabyte%1.bmp").arg(i), 1 << 20, 1 << 20, 8);
    // A row is 2^18 x 4 bytes, one megabyte, so 1000 rows come to about a gigabyte for each of the
    // six files.
    for (int i = 0; i < 6; ++i)
        sparseBitmap(QStringLiteral("wide%1.bmp").arg(i), 1 << 18, 1000, 32);
    QImage strip(20000, 1, QImage::Format_RGB32);
    strip.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(strip.save(&buffer, "PNG"));
    }
    // The height follows 8 bytes of signature, 8 of chunk length and type, and 4 of width, which
    // puts it at byte 20. PNG stores it with the high byte first.
    qToBigEndian<quint32>(20000, png.data() + 20); // the header now says 20000 rows
    WriteBytes(saver.PictureFolder() + QStringLiteral("huge.BMP"), png);
    names.append(QStringLiteral("huge.BMP"));
    saver.WriteSequences({{QStringLiteral("Huge"), QStringLiteral("Spin|6|1"), names}});
    const QString engine = PlaceEngine(saver);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The key comes early, so that it arrives while the engine is still busy with these files.
    environment.insert(QStringLiteral("ZANTO_SCR_TEST_KEY_MS"), QStringLiteral("200"));
    // A saver that finished reading before it looked at the key would exceed the limit and return
    // -1.
    EXPECT_EQ(RunProcess(engine, {QStringLiteral("-s")}, environment, 60000).code, 0);
}

// What the engine cannot act on ends it with one line on standard error and its exit code.
struct SwitchCase {
    QStringList arguments;
    int code;
    // A piece of the expected line, not the whole of it.
    const char *says;
    QString daemonWindow{}; // XSCREENSAVER_WINDOW
    QString platform{};     // QT_QPA_PLATFORM; "none": unset, with a DISPLAY that names no display
};

class EngineSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(EngineSwitches, EndWithOneLineAndTheirCode) {
    const SwitchCase &row = GetParam();
    // The saver gets no pictures or settings, since these starts end before a show would need
    // them.
    SaverFolder saver;
    const QString engine = PlaceEngine(saver);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed first, so that a value inherited from the surrounding session cannot decide the
    // result.
    environment.remove(QStringLiteral("XSCREENSAVER_WINDOW"));
    if (!row.daemonWindow.isEmpty())
        environment.insert(QStringLiteral("XSCREENSAVER_WINDOW"), row.daemonWindow);
    // Leaves Qt to choose its platform itself, and points DISPLAY at a server number at which
    // nothing is expected to listen.
    if (row.platform == QStringLiteral("none")) {
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":31999"));
    } else if (!row.platform.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), row.platform);
    }
    const Finished finished = RunProcess(engine, row.arguments, environment);
    // Put into each message, because the case's number alone does not tell which switches were
    // used.
    const std::string shown = row.arguments.join(u' ').toStdString() + ": " + finished.errors.toStdString();
    EXPECT_EQ(finished.code, row.code) << shown;
    // Exactly one line end: neither silence nor further messages from the libraries are accepted.
    EXPECT_EQ(finished.errors.count('\n'), 1) << shown;
    EXPECT_TRUE(finished.errors.contains(row.says)) << shown;
}

// The codes follow the kind of trouble: 0 for a switch that is not known, 2 for a value that is
// absent or cannot be read, 3 when a window was named but the X display is not to be had. Fields
// left out at the end of a row stay empty and change nothing in the environment.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineSwitches,
    ::testing::Values(
        SwitchCase{{"/c"}, 0, "unknown switch"}, SwitchCase{{"/c", "4711"}, 0, "unknown switch"},
        SwitchCase{{"-x"}, 0, "unknown switch"}, SwitchCase{{"--rabbit"}, 0, "unknown switch"},
        SwitchCase{{"-rabbit", "7"}, 0, "unknown switch"}, SwitchCase{{"--render"}, 2, "bad value"},
        SwitchCase{{"--window-id", "zebra"}, 2, "bad value \"zebra\""}, SwitchCase{{"/p"}, 2, "bad value"},
        SwitchCase{{"--root"}, 2, "bad value \"zebra\" for XSCREENSAVER_WINDOW", "zebra"},
        SwitchCase{{"--window-id", "0x60000c"}, 3, "needs an X display", {}, "offscreen"},
        SwitchCase{{"--root"}, 3, "needs an X display", "0x60000c", "offscreen"},
        SwitchCase{{"/p", "4711"}, 3, "cannot open the X display", {}, "none"}));

// The saver full screen on the offscreen platform, ended by a key press delivered to its window.
TEST(EngineSaver, StartedWithSwitchEndsWithCodeZeroOnAKey) {
    SaverFolder saver;
    saver.WriteThreeColours(QStringLiteral("Spin|6|1"));
    const QString engine = PlaceEngine(saver);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ZANTO_SCR_TEST_KEY_MS"), QStringLiteral("800"));
    // The dash form, the slash form in upper case and a start without arguments must all run the
    // saver. A key that was ignored would show as -1 after 20 s.
    for (const QStringList &arguments : {QStringList{"-s"}, QStringList{"/S"}, QStringList{}})
        EXPECT_EQ(RunProcess(engine, arguments, environment, 20000).code, 0)
            << arguments.join(u' ').toStdString();
}

// Whether the process has its handler for SIGTERM in place (the kernel's "SigCgt" mask).
bool CatchesTerm(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // The process may have ended already, and then its status file is gone; that counts as not
    // catching.
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // The mask is hexadecimal, with signal n at bit n - 1. SIGTERM is 15, so bit 14 is tested: a
    // mask of 4000 gives true, 2000 false.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// A daemon's SIGTERM ends the engine with code 0 in every way it runs, also when it comes the moment
// the handler is in place, long before the first frame.
TEST(EngineSignals, TermAsSoonAsItIsCaughtEndsWithCodeZero) {
    SaverFolder saver;
    saver.WriteThreeColours(QStringLiteral("Spin|6|1"));
    const QString engine = PlaceEngine(saver);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString out = saver.Path() + QStringLiteral("frames");
    // One start shows the saver, the other renders. The 100000 frames make the render long enough
    // to be still running when the signal arrives.
    for (const QStringList &arguments : {QStringList{"-s"}, RenderArguments(out, 100000, 4, 1)}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(engine, arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
        // Kept in a variable because QProcess reports 0 once the process has ended.
        const qint64 pid = process.processId();
        // Signalling earlier would meet the default action, which kills the process. The wait also
        // ends when the engine stops by itself, so an early exit does not cost the full 20 s.
        ASSERT_TRUE(WaitUntil([&] { return CatchesTerm(pid) || process.state() == QProcess::NotRunning; },
                              std::chrono::seconds(20)));
        ::kill(pid, SIGTERM);
        ASSERT_TRUE(process.waitForFinished(20000));
        // A process killed by the signal would be reported as a crash, so a normal exit shows that
        // the handler did its work.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }
    // The last frame must be absent; otherwise the render came to its own end and the signal was
    // not what stopped it.
    EXPECT_FALSE(QFile::exists(FramePath(out, 100000)));
}

// The same on a real X server with a real key press, where the tools for it are installed.
TEST(EngineSaver, EndsOnARealKeyUnderXvfb) {
    const QString xvfbRun = XvfbRunWithXdotool();
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    SaverFolder saver;
    saver.WriteThreeColours(QStringLiteral("Spin|6|1"));
    const QString engine = PlaceEngine(saver);
    const QString script = saver.Path() + QStringLiteral("run.sh");
    // The helper functions come from the file named in X_STEPS. The key is sent only after the
    // window is visible and has the focus, or it would go elsewhere. Codes 8, 7 and 9 tell a
    // window that did not appear, one without focus and an engine that ignored the key apart;
    // otherwise the last wait hands on the engine's own code.
    WriteBytes(
        script,
        ". \"$X_STEPS\"\n"
        "\"$1\" -s & pid=$!\n"
        "wait_until xdotool search --onlyvisible --pid $pid || { kill $pid; exit 8; }\n"
        "wait_focus \"$(xdotool search --onlyvisible --pid $pid | head -n1)\" || { kill $pid; exit 7; }\n"
        "xdotool key space\n"
        "wait_gone $pid || { kill $pid; exit 9; }\n"
        "wait $pid\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited platform such as offscreen would keep the engine away from the X server.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("X_STEPS"), QStringLiteral(X_STEPS_SCRIPT));
    // The first option lets xvfb-run look for a free server number, so parallel runs do not
    // collide. The second passes the screen size on to the server, and the rest is the command to
    // run, with the engine as the script's first argument.
    const Finished finished =
        RunProcess(xvfbRun,
                   {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 640x480x24"),
                    QStringLiteral("sh"), script, engine},
                   environment, 60000);
    // xvfb-run returns the exit code of its command, so 0 means that the engine itself ended with
    // 0 after the key.
    EXPECT_EQ(finished.code, 0) << finished.errors.toStdString();
}

} // namespace
} // namespace zanto::test
