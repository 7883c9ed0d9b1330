// The built ZANTO.SCR drawing into another program's window on a real X server, as a screen saver
// daemon or a preview starts it: it covers the window with the show, follows the window's size,
// takes no input, and a signal ends it at once with code 0. Runs under xvfb-run.
#include "SaverFolder.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace zanto::test {
namespace {

// The colour of the window that the engine is given: it must not be seen once the engine draws.
const QColor HostColour(255, 0, 255);
// The largest screen the engine draws for: a larger host window is covered up to this size.
const QSize LargestSize(7680, 4320);

QImage Grab(WId window) {
    return QGuiApplication::primaryScreen()->grabWindow(window).toImage();
}

// How many pixels show the host window's own colour.
qint64 HostPixels(const QImage &grab) {
    const QImage image = grab.convertToFormat(QImage::Format_RGB32);
    qint64 count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += QColor(line[x]) == HostColour;
    }
    return count;
}

// Every pixel of the window shows the first picture: a red one of the window's proportions. Neither
// the host's colour nor an area that nobody has drawn yet passes.
bool CoveredInRed(WId window, QSize size) {
    const QImage grab = Grab(window).convertToFormat(QImage::Format_RGB32);
    if (grab.size() != size)
        return false;
    for (int y = 0; y < grab.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(grab.constScanLine(y));
        for (int x = 0; x < grab.width(); ++x)
            if (qRed(line[x]) < 200 || qGreen(line[x]) > 50 || qBlue(line[x]) > 50)
                return false;
    }
    return true;
}

xcb_connection_t *X() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// A bare X window of the host colour at the top left of the screen: unlike a Qt window, it holds
// no picture of its own size in this process, so it may be far larger than the screen.
xcb_window_t MakeBareWindow(QSize size) {
    xcb_connection_t *x = X();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_window_t window = xcb_generate_id(x);
    const quint32 background = HostColour.rgb() & 0xFFFFFF;
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, quint16(size.width()),
                      quint16(size.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, &background);
    xcb_map_window(x, window);
    xcb_flush(x);
    return window;
}

void ResizeBareWindow(xcb_window_t window, QSize size) {
    const quint32 values[] = {quint32(size.width()), quint32(size.height())};
    xcb_configure_window(X(), window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(X());
}

// The size of the window the engine made inside `host`; empty while it has none.
QSize EngineWindowSize(xcb_window_t host) {
    xcb_connection_t *x = X();
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(x, xcb_query_tree(x, host), nullptr), &std::free);
    if (!tree || xcb_query_tree_children_length(tree.get()) != 1)
        return {};
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, xcb_query_tree_children(tree.get())[0]), nullptr),
        &std::free);
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

class EngineInWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb";
        // The first picture (red, 4:3) is cut in at once and then stands for 30 s.
        saver.WriteThreeColours(QStringLiteral("Spin|0|1"), QStringLiteral("30"));
        engine = PlaceEngine(saver);
    }

    // A plain window of another program, shown on the screen.
    std::unique_ptr<QWidget> ShowHost(QSize size) {
        auto host = std::make_unique<QWidget>();
        host->setWindowTitle(QStringLiteral("host"));
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, HostColour);
        host->setPalette(palette);
        host->setAutoFillBackground(true);
        host->setGeometry(QRect(QPoint(40, 40), size));
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        EXPECT_TRUE(WaitUntil(
            [&] { return HostPixels(Grab(host->winId())) == qint64(size.width()) * size.height(); }));
        return host;
    }

    void Start(QProcess &process, const QStringList &arguments, const QString &daemonWindow = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XSCREENSAVER_WINDOW"));
        if (!daemonWindow.isEmpty())
            environment.insert(QStringLiteral("XSCREENSAVER_WINDOW"), daemonWindow);
        process.setProcessEnvironment(environment);
        process.start(engine, arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    // Sends `signal` and waits for the end; the limit only marks a hang.
    static void EndsOnSignal(QProcess &process, int signal) {
        // A process id of 0 would signal the whole process group.
        ASSERT_EQ(process.state(), QProcess::Running);
        ASSERT_GT(process.processId(), 0);
        ASSERT_EQ(::kill(pid_t(process.processId()), signal), 0);
        ASSERT_TRUE(WaitUntil([&] { return process.state() == QProcess::NotRunning; }))
            << "still running 10 s after signal " << signal;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    SaverFolder saver;
    QString engine;
};

struct HostCase {
    const char *what;
    QStringList arguments; // "ID" stands for the host window's id
    bool idInDaemonVariable;
    char idForm; // 'x' hexadecimal as the daemon writes it, 'd' decimal, '0' decimal with leading zeros
    int signal;
};

void PrintTo(const HostCase &row, std::ostream *os) {
    *os << row.what;
}

class EngineInGivenWindow : public EngineInWindow, public ::testing::WithParamInterface<HostCase> {};

TEST_P(EngineInGivenWindow, CoversItFollowsItsSizeAndEndsOnASignal) {
    const HostCase &row = GetParam();
    const std::unique_ptr<QWidget> host = ShowHost({320, 240});
    const WId id = host->winId();
    const QString idText = row.idForm == 'x'
                               ? QStringLiteral("0x%1").arg(id, 0, 16).toUpper().replace(1, 1, u'x')
                           : row.idForm == 'd' ? QString::number(id)
                                               : QStringLiteral("%1").arg(id, 17, 10, QLatin1Char('0'));
    QStringList arguments = row.arguments;
    arguments.replaceInStrings(QStringLiteral("ID"), idText);
    QProcess process;
    Start(process, arguments, row.idInDaemonVariable ? idText : QString());

    ASSERT_TRUE(WaitUntil([&] {
        return CoveredInRed(id, {320, 240});
    })) << process.readAllStandardError().toStdString();
    host->resize(480, 360);
    EXPECT_TRUE(WaitUntil([&] { return CoveredInRed(id, {480, 360}); }));

    // The window's owner gets the user's input; the show goes on.
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!xdotool.isEmpty()) {
        const QPoint centre = host->mapToGlobal(host->rect().center());
        QProcess::execute(xdotool, {QStringLiteral("mousemove"), QString::number(centre.x()),
                                    QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1"),
                                    QStringLiteral("mousemove_relative"), QStringLiteral("60"),
                                    QStringLiteral("60"), QStringLiteral("key"), QStringLiteral("space")});
        QTest::qWait(800);
        EXPECT_EQ(process.state(), QProcess::Running);
    }
    EndsOnSignal(process, row.signal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineInGivenWindow,
    ::testing::Values(HostCase{"WindowIdHex", {"--window-id", "ID"}, false, 'x', SIGTERM},
                      HostCase{"WindowIdDecimal", {"-window-id", "ID"}, false, 'd', SIGHUP},
                      // the daemon blanking the screen, and the settings tool's full-screen preview
                      HostCase{"DaemonWindow", {"--root"}, true, 'x', SIGTERM},
                      HostCase{"DaemonWindowDecimal", {"-root"}, true, 'd', SIGINT},
                      HostCase{"DaemonWindowLeadingZeros", {"--root"}, true, '0', SIGTERM},
                      // the settings tool's preview pane, and the same switches the other way round
                      HostCase{"SettingsPreviewPane", {"--root", "--window-id", "ID"}, true, 'x', SIGTERM},
                      HostCase{
                          "WindowIdThenRoot", {"--window-id", "ID", "--root", "-fps"}, false, 'x', SIGTERM},
                      HostCase{"Preview", {"/P", "ID"}, false, 'd', SIGTERM}),
    [](const ::testing::TestParamInfo<HostCase> &row) { return std::string(row.param.what); });

TEST_F(EngineInWindow, RootWithoutDaemonWindowDrawsOnTheRootWindow) {
    QProcess process;
    Start(process, {QStringLiteral("--root")});
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    ASSERT_TRUE(WaitUntil([&] {
        const QImage grab = Grab(0);
        return grab.size() == screen && DominantColour(grab) == QStringLiteral("red");
    })) << process.readAllStandardError().toStdString();
    EndsOnSignal(process, SIGTERM);
}

TEST_F(EngineInWindow, EndsWhenTheWindowGoes) {
    std::unique_ptr<QWidget> host = ShowHost({160, 120});
    const WId id = host->winId();
    QProcess process;
    Start(process, {QStringLiteral("--window-id"), QString::number(id)});
    ASSERT_TRUE(WaitUntil([&] { return CoveredInRed(id, {160, 120}); }));
    host.reset();
    ASSERT_TRUE(WaitUntil([&] { return process.state() == QProcess::NotRunning; }));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST_F(EngineInWindow, AHostLargerThanTheLargestScreenIsCoveredUpToThatSize) {
    // Started on a window of 20000 square, then made 32000 square and back to a small one.
    const xcb_window_t host = MakeBareWindow({20000, 20000});
    QProcess process;
    Start(process, {QStringLiteral("--window-id"), QString::number(host)});
    ASSERT_TRUE(WaitUntil([&] { return EngineWindowSize(host) == LargestSize; }))
        << process.readAllStandardError().toStdString();
    // What the screen shows of the host is the show's (black around the picture), not the host.
    EXPECT_TRUE(WaitUntil([&] {
        return HostPixels(QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 320, 240).toImage()) == 0;
    }));
    ResizeBareWindow(host, {32000, 32000});
    QTest::qWait(300);
    EXPECT_EQ(EngineWindowSize(host), LargestSize);
    EXPECT_EQ(process.state(), QProcess::Running);
    ResizeBareWindow(host, {320, 240});
    EXPECT_TRUE(WaitUntil([&] { return EngineWindowSize(host) == QSize(320, 240); }));
    EndsOnSignal(process, SIGTERM);
    xcb_destroy_window(X(), host);
    xcb_flush(X());
}

TEST_F(EngineInWindow, AnIdThatNamesNoWindowEndsWithAMessage) {
    for (const bool viaDaemon : {false, true}) {
        QProcess process;
        if (viaDaemon)
            Start(process, {QStringLiteral("--root")}, QStringLiteral("0x7ffffff0"));
        else
            Start(process, {QStringLiteral("--window-id"), QStringLiteral("0x7ffffff0")});
        ASSERT_TRUE(WaitUntil([&] { return process.state() == QProcess::NotRunning; }));
        const QByteArray errors = process.readAllStandardError();
        EXPECT_EQ(process.exitCode(), 3) << viaDaemon;
        EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
        EXPECT_TRUE(errors.contains("0x7ffffff0")) << errors.toStdString();
    }
}

} // namespace
} // namespace zanto::test
