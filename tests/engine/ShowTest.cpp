// The show as the player plays it: order, pace, transitions, and what it does with bad input.
#include "SaverFolder.h"
#include "ShowClock.h"
#include "ShowPlayer.h"
#include "ShowScript.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPainter>
#include <QThread>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <numeric>
#include <vector>

namespace zanto::test {
namespace {

const QSize FrameSize(320, 200);

struct PaceCase {
    QString speed;
    qint64 standMs;
};

class ShowPace : public ::testing::TestWithParam<PaceCase> {};

// Each colour stands in turn, in list order, round and round; a change takes 1.5 s ("6") and a
// picture then stands for the project speed in seconds.
TEST_P(ShowPace, ColoursStandInListOrderAtTheSpeed) {
    SaverFolder saver;
    saver.WriteThreeColours(QStringLiteral("Spin|6|1"), GetParam().speed);
    ShowPlayer player(ShowScript::Load(saver.Path()), FrameSize, 1);
    const qint64 change = 1500;
    const qint64 period = change + GetParam().standMs;
    const QStringList order{QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")};
    for (int k = 0; k < 5; ++k) {
        const qint64 begin = k * period;
        SCOPED_TRACE(k);
        EXPECT_NE(DominantColour(player.FrameAt(begin + change / 4)), order[k % 3]);
        EXPECT_TRUE(player.IsMoving());
        EXPECT_EQ(DominantColour(player.FrameAt(begin + change)), order[k % 3]);
        EXPECT_FALSE(player.IsMoving());
        EXPECT_EQ(player.StillUntil(), begin + period);
        player.PreloadNext();
        EXPECT_EQ(DominantColour(player.FrameAt(begin + period - 1)), order[k % 3]);
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, ShowPace,
                         ::testing::Values(PaceCase{QStringLiteral("1"), 1000},
                                           PaceCase{QStringLiteral("15"), 15000},
                                           PaceCase{QStringLiteral("30"), 30000},
                                           PaceCase{QStringLiteral("0"), 1000},
                                           PaceCase{QStringLiteral("fast"), 30000}));

// Walks a player through `changes` changes and returns how often each transition was used.
std::array<int, TransitionKindCount> KindsOver(ShowPlayer &player, int changes, qint64 period) {
    for (int k = 0; k < changes; ++k)
        player.FrameAt(k * period + 10);
    return player.TransitionCounts();
}

TEST(ShowTransitions, RandomSequenceUsesSeveralTransitionsAndSpinOnlySpins) {
    SaverFolder random;
    random.WriteThreeColours(QStringLiteral("Random|6|1"));
    ShowPlayer randomPlayer(ShowScript::Load(random.Path()), FrameSize, 7);
    const auto randomKinds = KindsOver(randomPlayer, 30, 2500);
    EXPECT_EQ(std::accumulate(randomKinds.begin(), randomKinds.end(), 0), 30);
    EXPECT_GE(std::count_if(randomKinds.begin(), randomKinds.end(), [](int n) { return n > 0; }), 5);

    SaverFolder spin;
    spin.WriteThreeColours(QStringLiteral("sPiN|3|0"));
    ShowPlayer spinPlayer(ShowScript::Load(spin.Path()), FrameSize, 7);
    EXPECT_EQ(KindsOver(spinPlayer, 10, 1750)[size_t(TransitionKind::Spin)], 10);
}

TEST(ShowTransitions, SameSeedSameShowOtherSeedOtherTransitions) {
    SaverFolder saver;
    saver.WriteThreeColours(QStringLiteral("Random|6|1"));
    ShowPlayer a(ShowScript::Load(saver.Path()), FrameSize, 11);
    ShowPlayer b(ShowScript::Load(saver.Path()), FrameSize, 11);
    ShowPlayer c(ShowScript::Load(saver.Path()), FrameSize, 12);
    bool differs = false;
    for (qint64 ms = 0; ms < 25000; ms += 125) {
        const QImage fa = a.FrameAt(ms);
        ASSERT_EQ(fa, b.FrameAt(ms)) << ms;
        differs = differs || fa != c.FrameAt(ms);
    }
    EXPECT_TRUE(differs);
}

TEST(ShowTransitions, SequencesFollowTheListAndKeepTheirOwnEffect) {
    SaverFolder saver;
    saver.WriteSettings();
    saver.WriteBitmap(QStringLiteral("r.bmp"), {64, 48}, Qt::red);
    saver.WriteBitmap(QStringLiteral("g.bmp"), {64, 48}, Qt::green);
    saver.WriteSequences({{QStringLiteral("First"), QStringLiteral("Spin|0|1"), {QStringLiteral("g.bmp")}},
                          {QStringLiteral("Second"), QStringLiteral("Random|2|0"), {QStringLiteral("r.bmp")}},
                          {QStringLiteral("Empty"), QString(), {}}});
    const ShowScript script = ShowScript::Load(saver.Path());
    ASSERT_EQ(script.Pictures().size(), 2);
    EXPECT_TRUE(script.Pictures()[0].path.endsWith(QStringLiteral("/ZANTO/g.bmp")));
    EXPECT_EQ(script.StyleOf(script.Pictures()[0]).lengthMs, 0);
    EXPECT_EQ(script.StyleOf(script.Pictures()[1]).method, Method::Random);
    EXPECT_EQ(script.StyleOf(script.Pictures()[1]).lengthMs, 500);

    // A cut shows the first picture at once; the second comes in over half a second after 1 s.
    ShowPlayer player(script, FrameSize, 1);
    EXPECT_EQ(DominantColour(player.FrameAt(0)), QStringLiteral("green"));
    EXPECT_EQ(DominantColour(player.FrameAt(1500)), QStringLiteral("red"));
}

TEST(ShowScriptFolder, CurrentNamesThePictureFolderAndCannotLeaveIt) {
    SaverFolder saver;
    saver.WriteSettings(QStringLiteral("OTHER"));
    SaverFolder::WriteBitmapAt(saver.Path() + QStringLiteral("OTHER/b.bmp"), {32, 32}, Qt::blue);
    WriteBytes(saver.Path() + QStringLiteral("OTHER/ZANTO.SEQ"),
               "[INDEX]\r\nItems=1\r\n01=S\r\n[S]\r\nItems=1\r\n01=b.bmp\r\n");
    ShowPlayer player(ShowScript::Load(saver.Path()), FrameSize, 1);
    EXPECT_EQ(DominantColour(player.FrameAt(1500)), QStringLiteral("blue"));

    saver.WriteSettings(QStringLiteral(".."));
    EXPECT_EQ(ShowScript::Load(saver.Path()).PictureFolder(), saver.PictureFolder());
}

// Bad input of every kind: the show passes it over, and with nothing left shows the calm screen.
struct BrokenCase {
    const char *what;
    std::function<void(SaverFolder &)> layOut;
};

class BrokenSaver : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenSaver, ShowsTheCalmScreen) {
    SaverFolder saver;
    GetParam().layOut(saver);
    ShowPlayer player(ShowScript::Load(saver.Path()), FrameSize, 1);
    for (qint64 ms : {0, 700, 5000, 60000}) {
        const QImage &frame = player.FrameAt(ms);
        EXPECT_TRUE(player.IsCalm());
        EXPECT_EQ(DominantColour(frame), QStringLiteral("black"));
        const int brightest = Brightest(frame);
        EXPECT_GT(brightest, 20) << "the name is shown";
        EXPECT_LT(brightest, 100) << "dim";
    }
    EXPECT_EQ(player.StillUntil(), -1);
}

void WriteOutsidePictures(SaverFolder &saver) {
    // Bright pictures outside the picture folder, which names in the list try to reach.
    SaverFolder::WriteBitmapAt(saver.Path() + QStringLiteral("outside.bmp"), {32, 32}, Qt::red);
    SaverFolder::WriteBitmapAt(saver.PictureFolder() + QStringLiteral("sub/inside.bmp"), {32, 32}, Qt::red);
    SaverFolder::WriteBitmapAt(saver.PictureFolder() + QStringLiteral("back\\slash.bmp"), {32, 32}, Qt::red);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BrokenSaver,
    ::testing::Values(
        BrokenCase{"NoFilesAtAll", [](SaverFolder &) {}},
        BrokenCase{"NoSequenceFile", [](SaverFolder &s) { s.WriteSettings(); }},
        BrokenCase{"SequenceWithoutPictures",
                   [](SaverFolder &s) {
                       s.WriteSequences({{QStringLiteral("Bare"), QStringLiteral("Spin|6|1"), {}}});
                   }},
        BrokenCase{"MissingBitmaps",
                   [](SaverFolder &s) {
                       s.WriteSequences({{QStringLiteral("S"),
                                          QStringLiteral("Random|6|1"),
                                          {QStringLiteral("gone.bmp"), QStringLiteral("also.bmp")}}});
                   }},
        BrokenCase{"TruncatedAndGarbageBitmaps",
                   [](SaverFolder &s) {
                       SaverFolder::WriteBitmapAt(s.Path() + QStringLiteral("full.bmp"), {200, 100}, Qt::red);
                       WriteBytes(s.PictureFolder() + QStringLiteral("cut.bmp"),
                                  ReadBytes(s.Path() + QStringLiteral("full.bmp")).left(2000));
                       WriteBytes(s.PictureFolder() + QStringLiteral("junk.bmp"), QByteArray(5000, 'x'));
                       WriteBytes(s.PictureFolder() + QStringLiteral("empty.bmp"), {});
                       WriteBytes(s.PictureFolder() + QStringLiteral("header.bmp"), "BM\x10\0\0\0");
                       s.WriteSequences({{QStringLiteral("S"),
                                          QStringLiteral("Spin|6|1"),
                                          {QStringLiteral("cut.bmp"), QStringLiteral("junk.bmp"),
                                           QStringLiteral("empty.bmp"), QStringLiteral("header.bmp")}}});
                   }},
        BrokenCase{"NamesReachingOutside",
                   [](SaverFolder &s) {
                       WriteOutsidePictures(s);
                       s.WriteSequences(
                           {{QStringLiteral("S"),
                             QStringLiteral("Spin|6|1"),
                             {QStringLiteral("../outside.bmp"), QStringLiteral(".."),
                              QStringLiteral("sub/inside.bmp"), QStringLiteral("back\\slash.bmp"),
                              s.Path() + QStringLiteral("outside.bmp")}}});
                   }},
        BrokenCase{"FolderNamedAsPicture",
                   [](SaverFolder &s) {
                       MakeFolder(s.PictureFolder() + QStringLiteral("dir.bmp"));
                       s.WriteSequences(
                           {{QStringLiteral("S"), QStringLiteral("Spin|6|1"), {QStringLiteral("dir.bmp")}}});
                   }}),
    [](const ::testing::TestParamInfo<BrokenCase> &row) { return std::string(row.param.what); });

TEST(ShowSkipping, BrokenPicturesArePassedOverAmongGoodOnes) {
    SaverFolder saver;
    saver.WriteSettings();
    saver.WriteBitmap(QStringLiteral("red.bmp"), {80, 60}, Qt::red);
    saver.WriteBitmap(QStringLiteral("blue.bmp"), {80, 60}, Qt::blue);
    WriteBytes(saver.PictureFolder() + QStringLiteral("junk.bmp"), QByteArray(300, '\x42'));
    saver.WriteSequences(
        {{QStringLiteral("S"),
          QStringLiteral("Spin|4|1"),
          {QStringLiteral("missing.bmp"), QStringLiteral("red.bmp"), QStringLiteral("junk.bmp"),
           QStringLiteral("../red.bmp"), QStringLiteral("blue.bmp")}}});
    ShowPlayer player(ShowScript::Load(saver.Path()), FrameSize, 1);
    // Each picture: one second of change, one second standing.
    const QStringList expected{QStringLiteral("red"), QStringLiteral("blue"), QStringLiteral("red"),
                               QStringLiteral("blue")};
    for (int k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(DominantColour(player.FrameAt(k * 2000 + 1500)), expected[k]) << k;
        player.PreloadNext();
    }
}

TEST(ShowSkipping, OnePictureLeftGoesOnStanding) {
    SaverFolder saver;
    saver.WriteSettings();
    saver.WriteBitmap(QStringLiteral("red.bmp"), {80, 60}, Qt::red);
    saver.WriteSequences({{QStringLiteral("S"), QStringLiteral("Random|6|1"), {QStringLiteral("red.bmp")}}});
    ShowPlayer player(ShowScript::Load(saver.Path()), FrameSize, 1);
    EXPECT_EQ(DominantColour(player.FrameAt(2000)), QStringLiteral("red"));
    // The file goes away while the show runs: the picture on screen stays.
    QFile::remove(saver.PictureFolder() + QStringLiteral("red.bmp"));
    for (qint64 ms : {2600, 5000, 9000, 30000})
        EXPECT_EQ(DominantColour(player.FrameAt(ms)), QStringLiteral("red")) << ms;
    EXPECT_FALSE(player.IsCalm());
}

TEST(ShowStill, NoNewFrameWhileAPictureStands) {
    SaverFolder saver;
    saver.WriteThreeColours(QStringLiteral("Spin|6|1"), QStringLiteral("30"));
    ShowPlayer player(ShowScript::Load(saver.Path()), FrameSize, 1);
    player.FrameAt(1500);
    const quint64 painted = player.PaintCount();
    for (qint64 ms = 1600; ms < 31000; ms += 1000)
        player.FrameAt(ms);
    EXPECT_EQ(player.PaintCount(), painted);
    player.FrameAt(31600);
    EXPECT_GT(player.PaintCount(), painted);
}

TEST(ShowStill, AStallStartsTheNextChangeAtOnce) {
    SaverFolder saver;
    saver.WriteThreeColours(QStringLiteral("Spin|6|1"));
    ShowPlayer player(ShowScript::Load(saver.Path()), FrameSize, 1);
    player.FrameAt(2000);           // red stands until 2.5 s
    player.FrameAt(3'600'000);      // an hour later (a suspended machine)
    EXPECT_TRUE(player.IsMoving()); // green comes in now, not a replay of every missed change
    EXPECT_EQ(DominantColour(player.FrameAt(3'601'500)), QStringLiteral("green"));
}

// A window draws the show straight onto itself; what it draws is what the rendered frames show.
TEST(ShowDrawing, DrawingIntoAWindowGivesTheRenderedFrames) {
    SaverFolder saver;
    saver.WriteThreeColours(QStringLiteral("Random|4|2"), QStringLiteral("1"));
    ShowPlayer rendered(ShowScript::Load(saver.Path()), FrameSize, 5);
    ShowPlayer drawn(ShowScript::Load(saver.Path()), FrameSize, 5);
    QImage canvas(FrameSize, QImage::Format_RGB32);
    for (qint64 ms = 0; ms < 14000; ms += 70) {
        canvas.fill(Qt::gray);
        QPainter painter(&canvas);
        drawn.DrawAt(ms, painter);
        painter.end();
        ASSERT_EQ(canvas, rendered.FrameAt(ms)) << ms;
        rendered.PreloadNext();
        drawn.PreloadNext();
    }
    EXPECT_EQ(drawn.TransitionCounts(), rendered.TransitionCounts());
}

// ---- Frame rhythm -------------------------------------------------------------------------------

// Frames stay on the grid whenever the paints end, and the grid does not drift over a long run.
TEST(FrameRhythm, FramesFallOnASteadyGridWithoutDrift) {
    const qint64 interval = 16'667; // 60 Hz, in microseconds
    FrameRhythm rhythm(interval);
    rhythm.Start(5'000);
    EXPECT_TRUE(rhythm.IsRunning());
    struct Case {
        qint64 paintedUs; // when a paint ended
        qint64 nextUs;    // the frame after it
        qint64 dueUs;     // the frame a paint at paintedUs shows
    };
    const Case cases[] = {
        {5'000, 21'667, 5'000},   // right at the start
        {9'000, 21'667, 5'000},   // a quick paint
        {21'667, 38'334, 21'667}, // exactly on a frame: the next one
        {22'500, 38'334, 21'667}, // a timer that woke a little late
        {60'000, 71'668, 55'001}, // a slow paint: two frames dropped, none bunched
        {4'000, 21'667, 5'000},   // a clock read before the start
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paintedUs);
        EXPECT_EQ(rhythm.NextFrameAfter(c.paintedUs), c.nextUs);
        EXPECT_EQ(rhythm.FrameTimeAt(c.paintedUs), c.dueUs);
    }
    // A long run with paints of varying length: every frame on the grid, none skipped.
    qint64 frame = 5'000;
    for (int n = 1; n <= 36'000; ++n) {
        const qint64 paintEnd = frame + 3'000 + (n * 7919) % 12'000; // 3 to 15 ms paints
        frame = rhythm.NextFrameAfter(paintEnd);
        ASSERT_EQ(frame, 5'000 + n * interval) << n;
    }
    rhythm.Stop();
    EXPECT_FALSE(rhythm.IsRunning());
}

// Paints of the given lengths (µs, repeated in turn) on the beat of a 60 Hz rhythm, each frame
// woken at its grid time: the grid times of the frames painted, in whole intervals from the start.
std::vector<qint64> BeatFrames(FrameRhythm &rhythm, const std::vector<qint64> &paintsUs, int count) {
    const qint64 start = 5'000;
    rhythm.Start(start);
    std::vector<qint64> frames;
    qint64 wake = start;
    for (int n = 0; n < count; ++n) {
        const qint64 frame = rhythm.FrameTimeAt(wake);
        const qint64 done = wake + paintsUs[size_t(n) % paintsUs.size()];
        rhythm.FrameDone(frame, done);
        EXPECT_EQ((frame - start) % 16'667, 0) << "frame " << n << " off the grid";
        frames.push_back((frame - start) / 16'667);
        wake = rhythm.NextFrameAfter(done);
    }
    return frames;
}

TEST(FrameRhythm, PaintsThatKeepRunningLateHalveTheRateForEvenGaps) {
    std::vector<qint64> oneLate(200, 10'000);
    oneLate[7] = 40'000;
    std::vector<qint64> lateNowAndThen(10, 10'000);
    lateNowAndThen[3] = lateNowAndThen[7] = 20'000; // two late in every ten, never three in eight
    struct Case {
        const char *what;
        std::vector<qint64> paintsUs;
        bool halfRate;
        std::map<qint64, int> gaps; // gaps between the 200 frames, in intervals: how many of each
    };
    const Case cases[] = {
        {"paints that fit", {3'000, 9'000, 16'000, 12'000}, false, {{1, 199}}},
        {"one late paint", oneLate, false, {{1, 198}, {3, 1}}},
        {"late now and then", lateNowAndThen, false, {{1, 159}, {2, 40}}},
        // Slightly too slow, some fitting: gaps of 2, 1, 2, 1 intervals, then an even 2.
        {"paints that keep running late", {18'000, 12'000}, true, {{1, 2}, {2, 197}}},
        {"every paint late", {17'000}, true, {{2, 199}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FrameRhythm rhythm(16'667);
        const std::vector<qint64> frames = BeatFrames(rhythm, c.paintsUs, 200);
        EXPECT_EQ(rhythm.IsHalfRate(), c.halfRate);
        EXPECT_EQ(rhythm.IntervalUs(), c.halfRate ? 33'334 : 16'667);
        std::map<qint64, int> gaps;
        for (size_t n = 1; n < frames.size(); ++n)
            ++gaps[frames[n] - frames[n - 1]];
        EXPECT_EQ(gaps, c.gaps);
        if (c.halfRate) {
            EXPECT_EQ(frames.back() - frames[frames.size() - 100], 2 * 99) << "half rate to the end";
        }
    }
    // A new run starts at the full rate again.
    FrameRhythm rhythm(16'667);
    BeatFrames(rhythm, {17'000}, 10);
    ASSERT_TRUE(rhythm.IsHalfRate());
    rhythm.Start(1'000'000);
    EXPECT_FALSE(rhythm.IsHalfRate());
    EXPECT_EQ(rhythm.NextFrameAfter(1'000'000), 1'016'667);
    // A run known to be too slow keeps half the rate from its first frame: even gaps throughout.
    rhythm.Start(2'000'000, true);
    EXPECT_TRUE(rhythm.IsHalfRate());
    EXPECT_EQ(rhythm.NextFrameAfter(2'000'000), 2'033'334);
    rhythm.FrameDone(2'033'334, 2'040'000); // a paint that fits changes nothing
    EXPECT_EQ(rhythm.FrameTimeAt(2'070'000), 2'066'668);
}

// ---- Decoding on the player's worker ----------------------------------------------------------

// A saver of three pictures whose decoding the test holds in its hand: picture 0 waits until it
// is released (or stopped), the others decode at once; 0 is red, 1 green, 2 blue.
class HeldDecoding {
public:
    HeldDecoding() {
        saver.WriteSettings();
        saver.WriteSequences({{QStringLiteral("S"),
                               QStringLiteral("Spin|2|1"),
                               {QStringLiteral("a.bmp"), QStringLiteral("b.bmp"), QStringLiteral("c.bmp")}}});
    }
    PictureFeed::Decoder Decoder() {
        return [this](int index, QSize size, const DecodeStop &stop) {
            ++calls[index];
            if (index == 0)
                while (!released && !stop.IsStopped())
                    QThread::msleep(2);
            if (stop.IsStopped())
                return QImage();
            QImage image(size, QImage::Format_RGB32);
            image.fill(index == 0 ? Qt::red : index == 1 ? Qt::green : Qt::blue);
            return image;
        };
    }
    // Asks for frames (show time going on) until `done` holds; false when that never happens.
    static bool FramesUntil(ShowPlayer &player, qint64 &ms, const std::function<bool()> &done) {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            player.FrameAt(ms);
            if (done())
                return true;
            ms += 10;
            QThread::msleep(5);
        }
        return false;
    }

    // The colours that stand, in turn, until `count` of them have stood.
    static QStringList Standing(ShowPlayer &player, qint64 &ms, int count) {
        QStringList standing;
        QDeadlineTimer deadline(30000);
        while (standing.size() < count && !deadline.hasExpired()) {
            ms += 100;
            const QString colour = DominantColour(player.FrameAt(ms));
            if (!player.IsMoving() && !player.IsWaiting() &&
                (standing.isEmpty() || standing.last() != colour))
                standing.append(colour);
            player.PreloadNext();
            QThread::msleep(1);
        }
        return standing;
    }

    SaverFolder saver;
    std::atomic<bool> released{false};
    std::array<std::atomic<int>, 3> calls{};
};

TEST(ShowWorker, FramesComeAtOnceWhileAPictureIsStillDecoding) {
    HeldDecoding held;
    ShowPlayer player(ShowScript::Load(held.saver.Path()), FrameSize, 1, PictureFeed::Mode::Background,
                      held.Decoder());
    qint64 ms = 0;
    for (; ms < 5000; ms += 500) {
        EXPECT_EQ(DominantColour(player.FrameAt(ms)), QStringLiteral("black")) << ms;
        EXPECT_TRUE(player.IsWaiting());
        EXPECT_FALSE(player.IsCalm());
    }
    held.released = true;
    // The late picture comes in from when it is ready, the whole change shown.
    ASSERT_TRUE(HeldDecoding::FramesUntil(player, ms, [&] { return player.IsMoving(); }));
    EXPECT_FALSE(player.IsWaiting());
    EXPECT_EQ(DominantColour(player.FrameAt(ms)), QStringLiteral("black"));
    EXPECT_EQ(HeldDecoding::Standing(player, ms, 4), QStringList({"red", "green", "blue", "red"}));
}

// However late the first picture is ready, its change starts then and runs its whole length.
TEST(ShowWorker, FirstChangeRunsItsWholeLengthFromWhenItsPictureIsReady) {
    HeldDecoding held;
    ShowPlayer player(ShowScript::Load(held.saver.Path()), FrameSize, 1, PictureFeed::Mode::Background,
                      held.Decoder());
    qint64 ms = 0;
    player.FrameAt(ms);
    ASSERT_TRUE(player.IsWaiting());
    ms = 1700; // the show has run this long without a picture
    held.released = true;
    ASSERT_TRUE(HeldDecoding::FramesUntil(player, ms, [&] { return player.IsMoving(); }));
    const qint64 start = ms;
    const qint64 length = 500; // "Spin|2|1"
    EXPECT_EQ(DominantColour(player.FrameAt(start)), QStringLiteral("black"));
    player.FrameAt(start + length - 1);
    EXPECT_TRUE(player.IsMoving());
    EXPECT_EQ(DominantColour(player.FrameAt(start + length)), QStringLiteral("red"));
    EXPECT_FALSE(player.IsMoving());
}

// Two pictures at most: the next one is decoded while a picture stands, never during a change.
TEST(ShowWorker, TheNextPictureIsDecodedOnlyOnceTheChangeHasEnded) {
    HeldDecoding held;
    held.released = true;
    ShowPlayer player(ShowScript::Load(held.saver.Path()), FrameSize, 1, PictureFeed::Mode::Background,
                      held.Decoder());
    qint64 ms = 0;
    ASSERT_TRUE(HeldDecoding::FramesUntil(player, ms, [&] { return player.IsMoving(); }));
    QThread::msleep(100); // time enough for a worker to start on the next picture
    player.FrameAt(ms);
    player.PreloadNext(); // asked during the change: nothing to do yet
    QThread::msleep(100);
    EXPECT_TRUE(player.IsMoving());
    EXPECT_EQ(held.calls[1], 0);
    player.FrameAt(ms + 500); // "Spin|2|1": the change has ended
    ASSERT_FALSE(player.IsMoving());
    player.PreloadNext();
    QDeadlineTimer deadline(30000);
    while (held.calls[1] == 0 && !deadline.hasExpired())
        QThread::msleep(2);
    EXPECT_EQ(held.calls[1], 1);
}

TEST(ShowWorker, APictureThatTakesTooLongIsPassedOverForGood) {
    HeldDecoding held;
    ShowPlayer player(ShowScript::Load(held.saver.Path()), FrameSize, 1, PictureFeed::Mode::Background,
                      held.Decoder(), 100);
    qint64 ms = 0;
    // Round and round: green, blue, green... and never the red one again.
    EXPECT_EQ(HeldDecoding::Standing(player, ms, 4), QStringList({"green", "blue", "green", "blue"}));
    EXPECT_EQ(held.calls[0], 1);
}

TEST(ShowWorker, EndingTheShowStopsTheDecodingUnderWay) {
    HeldDecoding held;
    {
        ShowPlayer player(ShowScript::Load(held.saver.Path()), FrameSize, 1, PictureFeed::Mode::Background,
                          held.Decoder());
        player.FrameAt(0);
        QDeadlineTimer deadline(30000);
        while (held.calls[0] == 0 && !deadline.hasExpired())
            QThread::msleep(2);
        ASSERT_EQ(held.calls[0], 1);
    } // never released: only the stop ends the decoding
    EXPECT_FALSE(held.released);
}

} // namespace
} // namespace zanto::test
