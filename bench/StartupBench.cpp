// Time from process start to the finished first drawing of the first window, as the X server sees
// it (DAMAGE extension on the root window): the last drawing before the screen stays quiet, so a
// page counts as drawn once its focus mark is drawn too. The wizard's start page against a bare Qt
// window, in alternating rounds of one run; the time to the first drawing of all is reported beside
// it. Each program runs with a private runtime folder, so no other running wizard can answer for it.
// Needs a display (xvfb-run) with the DAMAGE extension.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr qint64 GiveUpMs = 20000;
// No drawing for this long after the last one: the window is drawn.
constexpr qint64 QuietMs = 500;

struct Drawn {
    double firstMs = 0;    // the first drawing reached the server
    double finishedMs = 0; // the last one before the quiet
};

class FirstPaintWatch {
public:
    FirstPaintWatch() : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr)
            return;
        // A program's window may be gone before it is looked at; that is no error here.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        int error = 0;
        if (!XDamageQueryExtension(display_, &damageEvent_, &error)) {
            XCloseDisplay(display_);
            display_ = nullptr;
            return;
        }
        // Drawing into any window on the screen is drawing into the root window's area.
        XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportRawRectangles);
        XSync(display_, False);
    }
    ~FirstPaintWatch() {
        if (display_)
            XCloseDisplay(display_);
    }
    FirstPaintWatch(const FirstPaintWatch &) = delete;
    FirstPaintWatch &operator=(const FirstPaintWatch &) = delete;
    bool Usable() const { return display_ != nullptr; }

    // Starts the program and returns when its drawing first reached the server and when it was
    // finished; nothing when it never draws.
    std::optional<Drawn> TimeToDrawn(const QString &program) {
        Drain();
        QTemporaryDir runtime;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer clock;
        clock.start();
        process.start(program, {});
        std::optional<Drawn> drawn;
        pollfd fd = {ConnectionNumber(display_), POLLIN, 0};
        while (clock.elapsed() < GiveUpMs) {
            const double nowMs = double(clock.nsecsElapsed()) / 1e6;
            if (drawn && nowMs - drawn->finishedMs > QuietMs)
                break;
            if (!XPending(display_)) {
                poll(&fd, 1, 5);
                if (process.state() == QProcess::NotRunning)
                    break;
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != damageEvent_ + XDamageNotify)
                continue;
            const double atMs = double(clock.nsecsElapsed()) / 1e6;
            if (!drawn)
                drawn = Drawn{atMs, atMs};
            drawn->finishedMs = atMs;
        }
        if (!drawn)
            std::fprintf(stderr, "StartupBench: %s drew nothing in %lld ms (%s)\n", qPrintable(program),
                         static_cast<long long>(clock.elapsed()),
                         process.state() == QProcess::NotRunning ? "it ended" : "it still ran");
        process.kill();
        process.waitForFinished(5000);
        XSync(display_, False);
        return drawn;
    }

private:
    void Drain() {
        XSync(display_, False);
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

    Display *display_;
    int damageEvent_ = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// One round starts the bare window, then the wizard; the reported time is the wizard's to its
// finished start page, and the counters give both medians, their ratio (goal: at most 1.2), and the
// wizard's time to its first drawing.
void BM_StartToFirstPaint(benchmark::State &state) {
    FirstPaintWatch watch;
    if (!watch.Usable()) {
        state.SkipWithError("no X display with the DAMAGE extension");
        return;
    }
    std::vector<double> bare;
    std::vector<double> wizard;
    std::vector<double> wizardFirst;
    for (auto _ : state) {
        const std::optional<Drawn> bareDrawn = watch.TimeToDrawn(QStringLiteral(BARE_WINDOW_BINARY));
        const std::optional<Drawn> wizardDrawn = watch.TimeToDrawn(QStringLiteral(ZANTOWIZ_BINARY));
        if (!bareDrawn || !wizardDrawn) {
            state.SkipWithError("a program never painted its window");
            return;
        }
        bare.push_back(bareDrawn->finishedMs);
        wizard.push_back(wizardDrawn->finishedMs);
        wizardFirst.push_back(wizardDrawn->firstMs);
        state.SetIterationTime(wizardDrawn->finishedMs / 1000.0);
    }
    state.counters["bare_ms"] = Median(bare);
    state.counters["wizard_ms"] = Median(wizard);
    state.counters["wizard_first_ms"] = Median(wizardFirst);
    state.counters["ratio"] = Median(wizard) / Median(bare);
}

BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
