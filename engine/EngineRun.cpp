#include "EngineRun.h"

#include "EndSignals.h"
#include "FileSystem.h"
#include "SaverWindow.h"
#include "ShowClock.h"
#include "ShowPlayer.h"
#include "ShowScript.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <vector>

namespace zanto {

namespace {

// Process tests without a display set this to have a key press delivered to the first window
// after so many milliseconds, through the window's ordinary event handling.
const char *const TestKeyVariable = "ZANTO_SCR_TEST_KEY_MS";
// Frame benchmarks set this to have each change's start told on the error output: "change KIND at
// MS ms, full rate" (or "half rate"), MS in show time.
const char *const ChangeLogVariable = "ZANTO_SCR_LOG_CHANGES";

void PrintLine(const QString &text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

void LogChangesWhenAsked(const SaverWindow &window, const ShowClock &clock) {
    if (qEnvironmentVariableIsEmpty(ChangeLogVariable))
        return;
    QObject::connect(&window, &SaverWindow::ChangeStarted, &window,
                     [&clock](TransitionKind kind, bool halfRate) {
                         std::fprintf(stderr, "change %s at %lld ms, %s rate\n", TransitionName(kind),
                                      static_cast<long long>(clock.NowMs()), halfRate ? "half" : "full");
                         std::fflush(stderr);
                     });
}

} // namespace

int RunSaver(const QString &engineFolder, const SequenceChoice &only) {
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return 0;
    const ShowScript script = ShowScript::Load(engineFolder, only);
    const quint64 seed = QRandomGenerator::global()->generate64();
    LiveClock clock;
    // Every window plays the same show with the same seed, so the screens change together; when the
    // saver asks for it, each screen shows another picture of the same order.
    std::vector<std::unique_ptr<SaverWindow>> windows;
    const auto end = [&windows] {
        // Gone from the screen at once, even while a picture is still being decoded.
        for (const auto &shown : windows)
            shown->hide();
        QCoreApplication::exit(0);
    };
    for (QScreen *screen : screens) {
        auto window = std::make_unique<SaverWindow>(
            script, DevicePixels(screen->geometry().size(), screen->devicePixelRatio()), seed, clock, nullptr,
            int(windows.size()));
        window->setWindowFlag(Qt::FramelessWindowHint);
        window->setWindowFlag(Qt::WindowStaysOnTopHint);
        window->setScreen(screen);
        window->setGeometry(screen->geometry());
        QObject::connect(window.get(), &SaverWindow::InputSeen, qApp, end);
        LogChangesWhenAsked(*window, clock);
        window->showFullScreen();
        windows.push_back(std::move(window));
    }
    SaverWindow *first = windows.front().get();
    OnEndSignal(first, end);
    first->raise();
    first->activateWindow();
    first->setFocus();

    bool hasTestKey = false;
    const int testKeyMs = qEnvironmentVariableIntValue(TestKeyVariable, &hasTestKey);
    if (hasTestKey)
        QTimer::singleShot(testKeyMs, first, [first] {
            QCoreApplication::postEvent(first,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
        });
    return QApplication::exec();
}

int RunInWindow(const QString &engineFolder, const HostWindow &host) {
    // The window may have gone since it was looked up.
    HostWindowWatch watch(host.id);
    std::unique_ptr<QWindow> foreignHost;
    if (!host.isRoot)
        foreignHost.reset(QWindow::fromWinId(host.id));
    if (!watch.IsWatching() || (!host.isRoot && !foreignHost)) {
        PrintLine(QStringLiteral("ZANTO.SCR: no window %1 to draw in").arg(WindowIdText(host.id)));
        return 3;
    }
    LiveClock clock;
    const QSize drawn = DrawnHostSize(host.size);
    SaverWindow window(ShowScript::Load(engineFolder), drawn, QRandomGenerator::global()->generate64(),
                       clock);
    LogChangesWhenAsked(window, clock);
    // The program that owns the window answers the user; the show only draws.
    window.setFocusPolicy(Qt::NoFocus);
    window.setMouseTracking(false);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    Qt::WindowFlags flags =
        Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus;
    // On the root window it stands below every other window, as a picture on the desktop.
    if (host.isRoot)
        flags |= Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnBottomHint;
    window.setWindowFlags(flags);
    window.winId();
    if (foreignHost)
        window.windowHandle()->setParent(foreignHost.get());
    window.CoverDevicePixels(drawn);

    auto end = [&window] {
        window.hide();
        QCoreApplication::exit(0);
    };
    QObject::connect(&watch, &HostWindowWatch::Resized, &window,
                     [&window](QSize size) { window.CoverDevicePixels(DrawnHostSize(size)); });
    QObject::connect(&watch, &HostWindowWatch::Gone, &window, end);
    OnEndSignal(&window, end);
    window.show();
    if (host.isRoot)
        window.lower();
    return QApplication::exec();
}

int RenderShow(const QString &engineFolder, const RenderOptions &options, const SequenceChoice &only) {
    if (!QDir().mkpath(options.folder)) {
        PrintLine(QStringLiteral("ZANTO.SCR: cannot make the folder \"%1\"").arg(options.folder));
        return 1;
    }
    const QString folder = QDir(options.folder).absolutePath() + QLatin1Char('/');
    ShowPlayer player(ShowScript::Load(engineFolder, only), options.size, options.seed);
    FrameClock clock(options.fps);
    QByteArray encoded;
    quint64 encodedPaint = 0;
    for (int frame = 0; frame < options.frames && !EndSignalCame(); ++frame) {
        clock.SetFrame(frame);
        const QImage &image = player.FrameAt(clock.NowMs());
        // A frame that did not change is written again from the bytes already encoded.
        if (encoded.isEmpty() || player.PaintCount() != encodedPaint) {
            encoded.clear();
            QBuffer buffer(&encoded);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            encodedPaint = player.PaintCount();
        }
        const QString path = folder + QStringLiteral("frame-%1.png").arg(frame + 1, 5, 10, QLatin1Char('0'));
        if (!WriteFileAtomically(path, encoded)) {
            PrintLine(QStringLiteral("ZANTO.SCR: cannot write \"%1\"").arg(path));
            return 1;
        }
        if (!player.IsMoving())
            player.PreloadNext();
    }
    return 0;
}

} // namespace zanto
