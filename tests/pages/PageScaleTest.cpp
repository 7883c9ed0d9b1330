// How far the wizard scales its pages on a large monitor whose desktop does not scale.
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

TEST(PageScale, EachMonitorByItsOwnSize) {
    struct Case {
        const char *what;
        std::vector<Monitor> monitors;
        double xftDpi;
        QByteArray factors;
    } const cases[] = {
        {"4K beside 1080p", {{"DP-1", {3840, 2160}}, {"HDMI-1", {1920, 1080}}}, 0, "DP-1=2;HDMI-1=1"},
        {"1440p beside 4K", {{"A", {2560, 1440}}, {"B", {3840, 2160}}}, 0, "A=1.25;B=2"},
        {"4K alone", {{"screen", {3840, 2160}}}, 96, "screen=2"},
        {"no monitor larger than 1080p", {{"DP-1", {1920, 1080}}, {"DP-2", {1920, 1200}}}, 0, ""},
        {"the desktop scales", {{"DP-1", {3840, 2160}}, {"HDMI-1", {1920, 1080}}}, 192, ""},
        {"no monitors", {}, 0, ""},
        // Qt could not read such a name back: that monitor keeps Qt's own scale.
        {"unreadable names",
         {{"", {3840, 2160}}, {"a=b", {3840, 2160}}, {"c;d", {3840, 2160}}, {"E", {3840, 2160}}},
         0,
         "E=2"},
        {"only unreadable names scaled", {{"x;y", {3840, 2160}}, {"F", {1920, 1080}}}, 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScreenScaleFactors(c.monitors, c.xftDpi), c.factors) << c.what;
}

} // namespace
} // namespace zanto::test
