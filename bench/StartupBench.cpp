// Time from process start to the first paint of the first window, as the X server sees it (DAMAGE
// extension on the root window): the wizard's start page against a bare Qt window, in alternating rounds of
// one run. Each program runs with a private runtime folder, so no other running wizard can answer for it.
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

    // Starts the program and returns the milliseconds until its first drawing reaches the server;
    // nothing when that never happens.
    std::optional<double> TimeToFirstPaint(const QString &program) {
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
        std::optional<double> painted;
        pollfd fd = {ConnectionNumber(display_), POLLIN, 0};
        while (!painted && clock.elapsed() < GiveUpMs) {
            if (!XPending(display_)) {
                poll(&fd, 1, 20);
                if (process.state() == QProcess::NotRunning)
                    break;
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != damageEvent_ + XDamageNotify)
                continue;
            // The program's first drawing: a page is drawn whole before any of it is sent.
            painted = double(clock.nsecsElapsed()) / 1e6;
        }
        if (!painted)
            std::fprintf(stderr, "StartupBench: %s drew nothing in %lld ms (%s)\n", qPrintable(program),
                         static_cast<long long>(clock.elapsed()),
                         process.state() == QProcess::NotRunning ? "it ended" : "it still ran");
        process.kill();
        process.waitForFinished(5000);
        XSync(display_, False);
        return painted;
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

// One round starts the bare window, then the wizard; the reported time is the wizard's, and the
// counters give both medians and their ratio.
void BM_StartToFirstPaint(benchmark::State &state) {
    FirstPaintWatch watch;
    if (!watch.Usable()) {
        state.SkipWithError("no X display with the DAMAGE extension");
        return;
    }
    std::vector<double> bare;
    std::vector<double> wizard;
    for (auto _ : state) {
        const std::optional<double> bareMs = watch.TimeToFirstPaint(QStringLiteral(BARE_WINDOW_BINARY));
        const std::optional<double> wizardMs = watch.TimeToFirstPaint(QStringLiteral(ZANTOWIZ_BINARY));
        if (!bareMs || !wizardMs) {
            state.SkipWithError("a program never painted its window");
            return;
        }
        bare.push_back(*bareMs);
        wizard.push_back(*wizardMs);
        state.SetIterationTime(*wizardMs / 1000.0);
    }
    state.counters["bare_ms"] = Median(bare);
    state.counters["wizard_ms"] = Median(wizard);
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
