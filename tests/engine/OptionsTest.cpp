// The command line, and the meaning of the values the wizard writes for the engine.
#include "EngineOptions.h"
#include "TransitionStyle.h"

#include <gtest/gtest.h>

namespace zanto::test {
namespace {

using Mode = EngineOptions::Mode;

// One row of the command line tables: the arguments, the mode they must give and, where it
// matters, the window. The last two fields have defaults, so a row may stop after the mode, as
// {{"-s"}, Mode::Saver} does. The window id is compared only when the parsed mode is Window, so a
// row for another mode says nothing about it.
struct ArgumentsCase {
    QStringList arguments;
    Mode mode;
    quint32 windowId = 0;   // for Mode::Window; 0 is the root window
    // Handed to the parser as an argument, so a row can play the daemon without changing the
    // environment of the test process.
    QString daemonWindow{}; // the value of XSCREENSAVER_WINDOW
};

// Shared by the tables below; a new row in one of them becomes a test of its own, with no further
// code.
class CommandLine : public ::testing::TestWithParam<ArgumentsCase> {};

// Parses one row and compares only what its mode gives meaning to: the window id for Window, the
// message for the two refusals.
TEST_P(CommandLine, ChoosesTheMode) {
    const ArgumentsCase &row = GetParam();
    const EngineOptions options = ParseEngineOptions(row.arguments, row.daemonWindow);
    // Shown when a check fails: the arguments joined by spaces, then the daemon's value in
    // brackets, as in "--root -fps [0x5]".
    const std::string shown =
        (row.arguments.join(u' ') + QStringLiteral(" [") + row.daemonWindow + u']').toStdString();
    EXPECT_EQ(options.mode, row.mode) << shown;
    if (options.mode == Mode::Window) {
        // The tables hold the same ids in several spellings: 0x60000C and 6291468 are one number,
        // as are 0x4d2 and 1234, and leading zeros don't count. The largest id is 0xFFFFFFFF, or
        // 4294967295; one more no longer fits 32 bits and must be a bad value, not wrap round to
        // 0, which would mean the root window.
        EXPECT_EQ(options.window.id, row.windowId) << shown;
    }
    // This follows the mode that was parsed, not the one the row wants, so after a wrong mode the
    // message is still checked against the refusal really given.
    if (options.mode == Mode::Unknown || options.mode == Mode::BadValue) {
        // A refusal must fit on one line.
        EXPECT_FALSE(options.message.contains(u'\n'));
        // The two refusals must be told apart by their wording: a switch that isn't known in that
        // place, or a known one whose value is absent or unusable.
        EXPECT_TRUE(options.message.contains(options.mode == Mode::Unknown ? QStringLiteral("unknown switch")
                                                                           : QStringLiteral("bad value")))
            << options.message.toStdString();
    }
}

// The one-letter switch is taken in both cases and with either prefix, but long switches only in
// lower case, so "--RENDER" is unknown. The order of the render switches is free. "--frames 3"
// without "--render" is a bad value and not an unknown switch, and so are a zero count, a zero
// rate and a negative seed. A size needs an "x" between two numbers above zero, so "0x10" fails on
// its width of 0.
INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLine,
    ::testing::Values(ArgumentsCase{{}, Mode::Saver}, ArgumentsCase{{"-s"}, Mode::Saver},
                      ArgumentsCase{{"/s"}, Mode::Saver}, ArgumentsCase{{"/S"}, Mode::Saver},
                      ArgumentsCase{{"/c"}, Mode::Unknown}, ArgumentsCase{{"/c", "1234"}, Mode::Unknown},
                      ArgumentsCase{{"/a"}, Mode::Unknown}, ArgumentsCase{{"-x"}, Mode::Unknown},
                      ArgumentsCase{{"DEBUG"}, Mode::Unknown}, ArgumentsCase{{"-s", "extra"}, Mode::Unknown},
                      ArgumentsCase{{"--rabbit"}, Mode::Unknown}, ArgumentsCase{{"-rabbit"}, Mode::Unknown},
                      ArgumentsCase{{"--rabbit", "3"}, Mode::Unknown},
                      ArgumentsCase{{"--RENDER", "out"}, Mode::Unknown},
                      ArgumentsCase{{"--render", "out"}, Mode::Render},
                      ArgumentsCase{{"--frames", "3", "--render", "out"}, Mode::Render},
                      ArgumentsCase{{"--render", "out", "--colour", "red"}, Mode::Unknown},
                      ArgumentsCase{{"--render", "out", "--rabbit"}, Mode::Unknown},
                      ArgumentsCase{{"--render", "out", "--root"}, Mode::Unknown},
                      ArgumentsCase{{"--frames", "3"}, Mode::BadValue},
                      ArgumentsCase{{"--render", "out", "--frames", "0"}, Mode::BadValue},
                      ArgumentsCase{{"--render", "out", "--frames"}, Mode::BadValue},
                      ArgumentsCase{{"--render", "out", "--size", "1920*1080"}, Mode::BadValue},
                      ArgumentsCase{{"--render", "out", "--size", "0x10"}, Mode::BadValue},
                      ArgumentsCase{{"--render", "out", "--fps", "0"}, Mode::BadValue},
                      ArgumentsCase{{"--render", "out", "--seed", "-1"}, Mode::BadValue}));

// The window that a screen saver daemon, a preview or the user names.
INSTANTIATE_TEST_SUITE_P(
    Windows, CommandLine,
    ::testing::Values(
        ArgumentsCase{{"--root"}, Mode::Window, 0}, ArgumentsCase{{"-root"}, Mode::Window, 0},
        ArgumentsCase{{"--root"}, Mode::Window, 0x60000C, "0x60000C"},
        ArgumentsCase{{"-root"}, Mode::Window, 6291468, "6291468"},
        ArgumentsCase{{"--root"}, Mode::BadValue, 0, "zebra"},
        ArgumentsCase{{"--root"}, Mode::BadValue, 0, "0x"}, ArgumentsCase{{"--root", "-s"}, Mode::Unknown},
        ArgumentsCase{{"--ROOT"}, Mode::Unknown}, ArgumentsCase{{"--window-id", "0x1f"}, Mode::Window, 0x1f},
        ArgumentsCase{{"-window-id", "0X60000c"}, Mode::Window, 0x60000C},
        ArgumentsCase{{"--window-id", "42"}, Mode::Window, 42, "0x99"},
        ArgumentsCase{{"--window-id", "0xFFFFFFFF"}, Mode::Window, 0xFFFFFFFF},
        ArgumentsCase{{"--window-id", "4294967295"}, Mode::Window, 0xFFFFFFFF},
        ArgumentsCase{{"--window-id", "0x100000000"}, Mode::BadValue},
        ArgumentsCase{{"--window-id", "4294967296"}, Mode::BadValue},
        ArgumentsCase{{"--window-id", "99999999999999999999"}, Mode::BadValue},
        ArgumentsCase{{"--window-id", "0"}, Mode::BadValue},
        ArgumentsCase{{"--window-id", "-5"}, Mode::BadValue},
        ArgumentsCase{{"--window-id", " 12"}, Mode::BadValue},
        ArgumentsCase{{"--window-id", "zebra"}, Mode::BadValue},
        ArgumentsCase{{"--window-id", "0xg1"}, Mode::BadValue},
        ArgumentsCase{{"--window-id", ""}, Mode::BadValue}, ArgumentsCase{{"--window-id"}, Mode::BadValue},
        ArgumentsCase{{"--window-id", "12", "x"}, Mode::Unknown},
        ArgumentsCase{{"/p", "1234"}, Mode::Window, 1234}, ArgumentsCase{{"/P", "0x4d2"}, Mode::Window, 1234},
        ArgumentsCase{{"-p", "1234"}, Mode::Window, 1234}, ArgumentsCase{{"-P", "1234"}, Mode::Window, 1234},
        ArgumentsCase{{"/p"}, Mode::BadValue}, ArgumentsCase{{"/p", "abc"}, Mode::BadValue},
        ArgumentsCase{{"/p", "1234", "/s"}, Mode::Unknown},
        ArgumentsCase{{"--window-id", "0x00000000002097154"}, Mode::Window, 0x2097154},
        ArgumentsCase{{"--window-id", "00000000002097154"}, Mode::Window, 2097154},
        ArgumentsCase{{"--window-id", "0x000000000"}, Mode::BadValue},
        ArgumentsCase{{"--window-id", "0000"}, Mode::BadValue},
        ArgumentsCase{{"--root"}, Mode::Window, 2097154, "00000000002097154"}));

// The command lines xscreensaver 6.06 runs, as recorded from the daemon and its settings tool, and
// their neighbours: "--root" and "--window-id" in either order, the host's own switches.
INSTANTIATE_TEST_SUITE_P(
    HostCommandLines, CommandLine,
    ::testing::Values(
        // the daemon blanking the screen or showing the settings tool's full-screen preview
        ArgumentsCase{{"--root"}, Mode::Window, 0x40000C, "0x40000C"},
        // the settings tool's preview pane
        ArgumentsCase{{"--root", "--window-id", "0xA0043B"}, Mode::Window, 0xA0043B, "0xA0043B"},
        ArgumentsCase{{"--window-id", "0xA0043B", "--root"}, Mode::Window, 0xA0043B, "0x99"},
        ArgumentsCase{{"-root", "-window-id", "1234"}, Mode::Window, 1234},
        ArgumentsCase{{"--root", "--window-id", "0x1f", "--window-id", "0x2f"}, Mode::Window, 0x2f},
        ArgumentsCase{{"--root", "-fps"}, Mode::Window, 0x5, "0x5"},
        ArgumentsCase{{"-install", "--root", "-visual", "default", "-no-fps"}, Mode::Window, 0},
        ArgumentsCase{{"--root", "--window-id"}, Mode::BadValue},
        ArgumentsCase{{"--root", "--window-id", "zebra"}, Mode::BadValue, 0, "0x5"},
        ArgumentsCase{{"--root", "-visual"}, Mode::BadValue},
        ArgumentsCase{{"--root", "--window-id", "0x5", "--rabbit"}, Mode::Unknown},
        ArgumentsCase{{"--root", "/p", "0x5"}, Mode::Unknown},
        ArgumentsCase{{"-fps"}, Mode::Unknown, 0, "0x5"},
        ArgumentsCase{{"-visual", "default", "-install"}, Mode::Unknown}));

// The wizard's preview of one sequence, full screen or rendered; never in a host's window.
INSTANTIATE_TEST_SUITE_P(
    OneSequence, CommandLine,
    ::testing::Values(ArgumentsCase{{"-s", "--sequence", "Birds"}, Mode::Saver},
                      ArgumentsCase{{"/S", "--sequence", "Birds", "--first", "3"}, Mode::Saver},
                      ArgumentsCase{{"-s", "--first", "3", "--sequence", "Sea and sand"}, Mode::Saver},
                      ArgumentsCase{{"--render", "out", "--sequence", "Birds", "--first", "2"}, Mode::Render},
                      ArgumentsCase{{"-s", "--sequence"}, Mode::BadValue},
                      ArgumentsCase{{"-s", "--sequence", " "}, Mode::BadValue},
                      ArgumentsCase{{"-s", "--first", "3"}, Mode::BadValue},
                      ArgumentsCase{{"-s", "--sequence", "Birds", "--first", "0"}, Mode::BadValue},
                      ArgumentsCase{{"-s", "--sequence", "Birds", "--first", "two"}, Mode::BadValue},
                      ArgumentsCase{{"--render", "out", "--first", "2"}, Mode::BadValue},
                      ArgumentsCase{{"-s", "--sequence", "Birds", "--colour", "red"}, Mode::Unknown},
                      ArgumentsCase{{"--root", "--sequence", "Birds"}, Mode::Unknown},
                      ArgumentsCase{{"/p", "1234", "--sequence", "Birds"}, Mode::Unknown}));

// Checks the values that the mode tables leave out. The table tests are registered with their
// table's name in front, as in Switches/CommandLine, so this plain test can use the same suite
// name without the two kinds of fixture clashing.
TEST(CommandLine, ReadsTheSequenceOfAPreview) {
    const EngineOptions options = ParseEngineOptions({"-s", "--sequence", "Sea and sand", "--first", "12"});
    EXPECT_EQ(options.only.name, QStringLiteral("Sea and sand"));
    EXPECT_EQ(options.only.first, 12);
    // An empty name is how the options say that no single sequence was asked for.
    EXPECT_TRUE(ParseEngineOptions({"-s"}).only.name.isEmpty());
    // Without "--first" the sequence begins at 1, the lowest number accepted; the table above
    // refuses 0.
    EXPECT_EQ(ParseEngineOptions({"-s", "--sequence", "Birds"}).only.first, 1);
}

// The values all differ, so one stored in the wrong field shows. The rate has a fraction, which
// reading it as a whole number would lose.
TEST(CommandLine, ReadsTheRenderValues) {
    const EngineOptions options = ParseEngineOptions(
        {"--render", "dir", "--frames", "12", "--size", "1920x1080", "--fps", "12.5", "--seed", "99"});
    // Stops here if the mode is wrong, since the render values mean something only in this mode.
    ASSERT_EQ(options.mode, Mode::Render);
    EXPECT_EQ(options.render.folder, QStringLiteral("dir"));
    EXPECT_EQ(options.render.frames, 12);
    EXPECT_EQ(options.render.size, QSize(1920, 1080));
    EXPECT_DOUBLE_EQ(options.render.fps, 12.5);
    EXPECT_EQ(options.render.seed, 99u);
}

// One setting as written, "method|length|smoothness", and what it must be read as. The length is
// written in quarters of a second: 6 gives 1500 ms and 2 gives 500 ms.
struct EffectCase {
    const char *effect;
    Method method;
    int lengthMs;
    int smoothness;
};

// Runs one test for each row of the table of effects.
class EffectValue : public ::testing::TestWithParam<EffectCase> {};

// Reading an effect has no way to report an error, so a damaged setting must still give a usable
// method, length and smoothness.
TEST_P(EffectValue, HasSafeMeanings) {
    const TransitionStyle style = ParseEffect(QString::fromLatin1(GetParam().effect));
    EXPECT_EQ(style.method, GetParam().method);
    EXPECT_EQ(style.lengthMs, GetParam().lengthMs);
    EXPECT_EQ(style.smoothness, GetParam().smoothness);
}

// Parts that are left out, negative or not whole numbers fall back one by one to 1500 ms and
// smoothness 1, while numbers that are too large are cut to 10000 ms and 2. A length of 0 is kept.
// Letter case and spaces around the parts don't matter. "Zoom|4|0|extra" gives Random but keeps
// its 1000 ms and smoothness 0, so a method that isn't taken doesn't spoil the other parts, and a
// fourth part is ignored.
INSTANTIATE_TEST_SUITE_P(
    Values, EffectValue,
    ::testing::Values(
        EffectCase{"Spin|6|1", Method::Spin, 1500, 1}, EffectCase{"Random|6|1", Method::Random, 1500, 1},
        EffectCase{"spin | 2 | 0", Method::Spin, 500, 0}, EffectCase{"Spin|0|2", Method::Spin, 0, 2},
        EffectCase{"Spin", Method::Spin, 1500, 1}, EffectCase{"", Method::Random, 1500, 1},
        EffectCase{"Random|x|y", Method::Random, 1500, 1}, EffectCase{"Spin|-3|-1", Method::Spin, 1500, 1},
        EffectCase{"Spin|1000|9", Method::Spin, 10000, 2}, EffectCase{"Spin|6.5|1", Method::Spin, 1500, 1},
        EffectCase{"Spin||", Method::Spin, 1500, 1}, EffectCase{"Zoom|4|0|extra", Method::Random, 1000, 0}));

// Seconds become milliseconds, held between one second and one hour: 0 and -40 both give 1000, and
// a million seconds gives 3,600,000.
TEST(StandTime, IsTheSpeedInSecondsWithinLimits) {
    EXPECT_EQ(StandMilliseconds(1), 1000);
    EXPECT_EQ(StandMilliseconds(15), 15000);
    EXPECT_EQ(StandMilliseconds(30), 30000);
    EXPECT_EQ(StandMilliseconds(0), 1000);
    EXPECT_EQ(StandMilliseconds(-40), 1000);
    EXPECT_EQ(StandMilliseconds(1'000'000), 3'600'000);
}

// Whatever the smoothness, easing may only change the pace between the ends. If 0 or 1 moved, a
// change would start or finish off its still picture.
TEST(StandTime, EasingKeepsItsEnds) {
    for (int smoothness = 0; smoothness <= MaxSmoothness; ++smoothness) {
        EXPECT_DOUBLE_EQ(EaseProgress(0.0, smoothness), 0.0);
        EXPECT_DOUBLE_EQ(EaseProgress(1.0, smoothness), 1.0);
        // Half-way in time stays half-way in the change, so the slow start is made up for by the
        // middle.
        EXPECT_DOUBLE_EQ(EaseProgress(0.5, smoothness), 0.5);
        // Progress past the end is held at 1, so a frame that comes late doesn't overshoot.
        EXPECT_DOUBLE_EQ(EaseProgress(2.0, smoothness), 1.0);
    }
    EXPECT_LT(EaseProgress(0.1, 1), 0.1); // a gentle start
}

} // namespace
} // namespace zanto::test
