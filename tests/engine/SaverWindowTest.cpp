// The saver window driven by real key and mouse events: what ends the show and what does not, and
// no repainting while a picture stands still.
#include "SaverWindow.h"
#include "SaverFolder.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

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

} // namespace
} // namespace zanto::test
