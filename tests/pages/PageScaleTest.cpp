// How far the wizard scales its pages on a large screen whose desktop does not scale.
#include "WizApplication.h"

#include <gtest/gtest.h>

namespace zanto::test {
namespace {

TEST(PageScale, GrowsWithTheScreenOnlyWhereTheDesktopDoesNotScale) {
    struct Case {
        QSize screen;
        double xftDpi;
        double scale;
    } const cases[] = {
        {{1920, 1080}, 0, 1.0},
        {{1280, 1024}, 0, 1.0},
        {{2560, 1440}, 0, 1.25}, // 1.33 in quarter steps
        {{3840, 2160}, 0, 2.0},
        {{3840, 2160}, 96, 2.0},
        {{3840, 2160}, 192, 1.0}, // the desktop scales
        {{3840, 2160}, 120, 1.0},
        {{5120, 2880}, 0, 2.5},
        {{7680, 4320}, 0, 4.0},
        {{3840, 1080}, 0, 1.0}, // two screens side by side: by the smaller share
        {{2160, 3840}, 0, 1.0}, // a screen on its side
        {{}, 0, 1.0},           // no X display
    };
    for (const Case &c : cases)
        EXPECT_EQ(PageScale(c.screen, c.xftDpi), c.scale)
            << c.screen.width() << "x" << c.screen.height() << " at " << c.xftDpi;
}

} // namespace
} // namespace zanto::test
