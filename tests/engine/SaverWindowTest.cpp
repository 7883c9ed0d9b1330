// The saver window driven by real key and mouse events: what ends the show and what does not, and
// no repainting while a picture stands still; and the show drawn in the screen's own pixels
// whatever the desktop's scale.
#include "SaverWindow.h"
#include "SaverFolder.h"

#include "SmoothScale.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace zanto::test {
namespace {

class SaverWindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        saver.WriteThreeColours(QStringLiteral("Spin|2|1"));
        window = std::make_unique<SaverWindow>(ShowScript::Load(saver.Path()), QSize(320, 200), 1, clock);
        window->resize(320, 200);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        spy = std::make_unique<QSignalSpy>(window.get(), &SaverWindow::InputSeen);
    }

    SaverFolder saver;
    LiveClock clock;
    std::unique_ptr<SaverWindow> window;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(SaverWindowInput, KeyPressEnds) {
    QTest::keyClick(window.get(), Qt::Key_A);
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(SaverWindowInput, MouseButtonEnds) {
    QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_GE(spy->count(), 1);
}

TEST_F(SaverWindowInput, FirstMovesAndJitterDoNotEndButARealMoveDoes) {
    QTest::mouseMove(window.get(), QPoint(100, 100));
    QTest::mouseMove(window.get(), QPoint(103, 104));
    QTest::mouseMove(window.get(), QPoint(98, 97));
    EXPECT_EQ(spy->count(), 0);
    QTest::mouseMove(window.get(), QPoint(160, 140));
    EXPECT_EQ(spy->count(), 1);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

TEST(SaverWindowStill, NoRepaintWhileAPictureStands) {
    SaverFolder saver;
    saver.WriteThreeColours(QStringLiteral("Spin|1|1"), QStringLiteral("30"));
    LiveClock clock;
    SaverWindow window(ShowScript::Load(saver.Path()), QSize(160, 100), 1, clock);
    window.resize(160, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The first picture comes in over a quarter second, then stands for 30 s.
    QTest::qWait(600);
    ASSERT_FALSE(window.Player().IsMoving());
    EXPECT_EQ(DominantColour(window.grab().toImage()), QStringLiteral("red"));
    PaintCounter counter;
    window.installEventFilter(&counter);
    QTest::qWait(700);
    EXPECT_EQ(counter.paints, 0);
}

TEST(SaverWindowBeat, PanAndZoomOnLargeScreensTakesEverySecondRefreshButKeepsThirtyFrames) {
    struct Case {
        QSize frame;
        double hz;
        bool panZoom;
        qint64 us;
    } const cases[] = {
        {{3840, 2160}, 60, false, 16'667}, // a still show's changes: every refresh
        {{1920, 1080}, 60, true, 16'667},  {{2560, 1440}, 60, true, 16'667},
        {{3840, 2160}, 60, true, 33'334},  // changes and standing alike: two refreshes
        {{7680, 4320}, 60, true, 33'334},  // never under 30 a second
        {{3840, 2160}, 120, true, 24'999}, // by its size, every third refresh: 40 a second
        {{3840, 2160}, 30, true, 33'333},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FrameBeatUs(c.frame, c.hz, c.panZoom), c.us) << c.frame.width() << " at " << c.hz;
}

// A saver of four smooth colour fields: three still, then one that pans and zooms while it stands
// (last, so that every change starts from a still picture); random changes of a second each, a
// second's standing; with the pictures' names as captions when `captions`.
void WriteSmoothShow(SaverFolder &saver, bool captions) {
    saver.WriteSettings();
    ASSERT_TRUE(QDir().mkpath(saver.PictureFolder()));
    QStringList names;
    for (int i = 1; i <= 4; ++i) {
        QImage field(640, 400, QImage::Format_RGB32);
        for (int y = 0; y < field.height(); ++y)
            for (int x = 0; x < field.width(); ++x)
                field.setPixel(x, y,
                               qRgb(int(127 + 100 * std::sin(x * i / 90.0)),
                                    int(127 + 100 * std::cos(y / 70.0)),
                                    int(127 + 100 * std::sin((x + y) / (40.0 * i)))));
        names.append(QStringLiteral("field%1.bmp").arg(i));
        ASSERT_TRUE(field.save(saver.PictureFolder() + names.last(), "BMP"));
    }
    const QString caption = captions ? QStringLiteral("Caption=Name\r\n") : QString();
    saver.WriteSequences({{QStringLiteral("Still"), QStringLiteral("Random|4|1"), names.mid(0, 3), caption},
                          {QStringLiteral("Moving"), QStringLiteral("Random|4|1"), names.mid(3),
                           QStringLiteral("Motion=PanZoom\r\n") + caption}});
}

// The show's frames at these show times (the change starts among them, each drawn once its picture
// is decoded), painted by a window of `frame` pixels on a desktop that scales by `ratio`.
std::vector<QImage> FramesAt(const QString &saverPath, QSize frame, qreal ratio) {
    FrameClock clock(1000.0); // a frame a millisecond: frame n is show time n
    SaverWindow window(ShowScript::Load(saverPath), frame, 5, clock);
    window.resize(int(std::lround(frame.width() / ratio)), int(std::lround(frame.height() / ratio)));
    std::vector<QImage> frames;
    // Each change's start follows a frame of the still picture before it, so the window's frame beat
    // has stopped and the change starts at its exact time, whenever its picture is decoded.
    for (const qint64 ms : {0, 500, 1500, 2000, 2500, 3500, 4000, 4500, 5500, 6000, 6500, 7500}) {
        clock.SetFrame(ms);
        QImage image(frame, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            window.render(&image);
            return !window.Player().IsWaiting();
        })) << "show time "
            << ms;
        image.setDevicePixelRatio(1.0);
        frames.push_back(image);
    }
    return frames;
}

TEST(SaverWindowScaled, PaintsTheScreensOwnPixelsAtEveryRatio) {
    SaverFolder saver;
    WriteSmoothShow(saver, true);
    const QSize frame(480, 300);
    const std::vector<QImage> plain = FramesAt(saver.Path(), frame, 1.0);
    for (const qreal ratio : {1.25, 1.5, 2.0, 3.0}) {
        const std::vector<QImage> scaled = FramesAt(saver.Path(), frame, ratio);
        ASSERT_EQ(scaled.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i)
            EXPECT_TRUE(scaled[i] == plain[i]) << "ratio " << ratio << ", frame " << i;
    }
}

TEST(SaverWindowScaled, AtRatioTwoShowsTheFramesOfRatioOneEnlarged) {
    SaverFolder saver;
    WriteSmoothShow(saver, false);
    const std::vector<QImage> small = FramesAt(saver.Path(), QSize(480, 300), 1.0);
    const std::vector<QImage> large = FramesAt(saver.Path(), QSize(960, 600), 2.0);
    ASSERT_EQ(small.size(), large.size());
    for (size_t i = 0; i < small.size(); ++i) {
        const QImage enlarged =
            small[i].scaled(large[i].size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Each pixel against the nearest match among the enlarged frame's pixel and its neighbours:
        // an edge between two pictures (a slat, a wipe, a turned picture) may lie a pixel apart at
        // twice the size, and the enlargement blurs it over two.
        qint64 sum = 0;
        qint64 farOff = 0;
        const QRect inside = enlarged.rect().adjusted(1, 1, -1, -1);
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb b = large[i].pixel(x, y);
                int d = 255;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QRgb a = enlarged.pixel(x + dx, y + dy);
                        d = std::min(d,
                                     std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                               std::abs(qBlue(a) - qBlue(b))}));
                    }
                sum += d;
                farOff += d > 16;
            }
        const double pixels = double(inside.width()) * inside.height();
        EXPECT_LT(sum / pixels, 1.5) << "frame " << i;
        EXPECT_LT(farOff / pixels, 0.002) << "frame " << i;
    }
}

TEST(SaverWindowScaled, DrawsStraightIntoTheWindowAtEveryRatio) {
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        QImage image(QSize(480, 300), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        const QSize device = PaintInDevicePixels(painter, image.deviceIndependentSize().toSize());
        EXPECT_EQ(device, QSize(480, 300)) << ratio;
        EXPECT_EQ(painter.deviceTransform().type(), QTransform::TxNone) << ratio;
        QPoint shift(-1, -1);
        EXPECT_EQ(DirectTarget(painter, QRect(QPoint(), device), shift), &image) << ratio;
        EXPECT_EQ(shift, QPoint(0, 0)) << ratio;
    }
}

// A change's pace is chosen before its first frame, from what its kind's frames cost (a stand-in
// for timing them): the spin, costly or not, the other kinds cheap. Each kind is timed at its first
// change, with the change begun and none of its frames drawn yet (after a still picture and after one
// that pans and zooms), and a kind found too costly once more at its next change, the quicker timing
// counting; every change runs at the one rate from its start.
TEST(SaverWindowPace, AChangeTooCostlyForTheFullRateRunsAtHalfTheRateFromItsStart) {
    struct Case {
        ChangeCosts spin;      // at its first timing
        ChangeCosts spinAgain; // at the next
        bool firstHalf;        // at 60 Hz a frame may take 14.2 ms with handing it on (twice a still copy)
        bool laterHalf;
        int spinTimings;
    } const cases[] = {
        {{5'000, 1'000}, {20'000, 1'000}, false, false, 1},
        {{12'000, 500}, {20'000, 1'000}, false, false, 1},
        {{13'000, 2'000}, {14'000, 2'000}, true, true, 2}, // fits on its own, not with handing it on
        {{20'000, 1'000}, {9'000, 1'000}, true, false, 2}, // slowed at first, quick the next time
    };
    SaverFolder still;
    still.WriteThreeColours(QStringLiteral("Random|2|1"));
    SaverFolder moving;
    WriteSmoothShow(moving, false);
    for (const SaverFolder *saver : {&still, &moving})
        for (const Case &c : cases) {
            SCOPED_TRACE(c.spin.changeUs);
            FrameClock clock(1000.0); // a frame a millisecond: frame n is show time n
            std::map<TransitionKind, int> timed;
            quint64 paintsBefore = 0;
            const SaverWindow *shown = nullptr;
            const ChangeTimer stand_in = [&](QPainter &, const ShowPlayer &player) {
                EXPECT_TRUE(player.IsMoving() && !player.IsStanding());
                EXPECT_EQ(player.PaintCount(), paintsBefore)
                    << "a frame of the change was drawn before it was timed";
                EXPECT_FALSE(shown->IsHalfRate());
                const int timing = ++timed[player.ChangeKind()];
                if (player.ChangeKind() != TransitionKind::Spin)
                    return ChangeCosts{3'000, 1'000};
                return timing == 1 ? c.spin : c.spinAgain;
            };
            SaverWindow window(ShowScript::Load(saver->Path()), QSize(160, 100), 3, clock, nullptr, 0,
                               stand_in);
            shown = &window;
            window.resize(160, 100);
            QImage image(QSize(160, 100), QImage::Format_RGB32);
            const auto render = [&] {
                paintsBefore = window.Player().PaintCount();
                window.render(&image);
            };
            // Each picture is decoded (on the feed's worker) before the show moves on.
            const auto renderOnceDecoded = [&] {
                return QTest::qWaitFor([&] {
                    render();
                    return !window.Player().IsWaiting();
                });
            };
            std::map<TransitionKind, int> changes;
            bool wasChanging = false;
            for (qint64 ms = 0; ms <= 30'000; ms += 50) {
                clock.SetFrame(ms);
                ASSERT_TRUE(renderOnceDecoded()) << ms;
                const bool changing = window.Player().IsMoving() && !window.Player().IsStanding();
                if (changing) {
                    const TransitionKind kind = window.Player().ChangeKind();
                    changes[kind] += !wasChanging;
                    const bool half = changes[kind] == 1 ? c.firstHalf : c.laterHalf;
                    EXPECT_EQ(window.IsHalfRate(), kind == TransitionKind::Spin && half)
                        << TransitionName(kind) << " at " << ms;
                }
                wasChanging = changing;
            }
            EXPECT_GE(changes[TransitionKind::Spin], 3);
            for (const auto &[kind, count] : changes)
                EXPECT_EQ(timed[kind], kind == TransitionKind::Spin ? c.spinTimings : 1)
                    << TransitionName(kind) << " timed in " << count << " changes";
        }
}

} // namespace
} // namespace zanto::test
