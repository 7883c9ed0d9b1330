// The saver engine: time to paint the frames of each transition and of a picture standing with pan
// and zoom and a caption at 1920 x 1080 and 3840 x 2160,
// time to read and fit a picture at a change (bitmaps and photo-like JPEGs), processor time while a picture
// stands still, the peak memory of a show of 1,000 pictures, and the memory of a live window's show at both
// sizes counted in full-screen frames. Runs on the offscreen platform.
#include "Caption.h"
#include "PictureDecoder.h"
#include "ProcessStatus.h"
#include "SaverWindow.h"
#include "ShowClock.h"
#include "ShowPlayer.h"
#include "ShowScript.h"
#include "Transition.h"
#include "TransitionStyle.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

using namespace zanto;

const QSize Screen(1920, 1080);

// A picture with detail everywhere (gradients and rings), so scaling and blending do real work.
QImage Detailed(QSize size, int seed) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 255 / size.width() + seed * 40) & 255, (y * 255 / size.height()) & 255,
                           ((x * x + y * y) / 97 + seed * 13) & 255);
    }
    return image;
}

// A saver folder: `count` bitmaps of `size` in one sequence.
void LayOutSaver(const QString &folder, int count, QSize size, const QString &effect, int speed) {
    QDir().mkpath(folder + QStringLiteral("/ZANTO"));
    QString text =
        QStringLiteral("[INDEX]\r\nItems=1\r\n01=All\r\nSpeed=%1\r\n[All]\r\nItems=%2\r\nEffect=%3\r\n")
            .arg(speed)
            .arg(count)
            .arg(effect);
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("P%1.BMP").arg(i, 4, 10, QLatin1Char('0'));
        Detailed(size, i).save(folder + QStringLiteral("/ZANTO/") + name, "BMP");
        text += QStringLiteral("%1=%2\r\n").arg(i, 2, 10, QLatin1Char('0')).arg(name);
    }
    QFile file(folder + QStringLiteral("/ZANTO/ZANTO.SEQ"));
    file.open(QIODevice::WriteOnly);
    file.write(text.toLatin1());
}

double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Peak memory of a show of 1,000 pictures (each 320 x 240, shown at 1440 x 1080), played through
// every change: a frame half-way through each transition and one while each picture stands.
// Registered first, since memory that earlier benchmarks freed would hide in the starting figure.
void PeakMemoryThousandPictures(benchmark::State &state) {
    QTemporaryDir folder;
    LayOutSaver(folder.path(), 1000, {320, 240}, QStringLiteral("Random|6|1"), 1);
    for (auto _ : state) {
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5" << std::flush; // the peak starts again from here
        }
        const long baseKb = StatusKb("VmRSS:");
        state.counters["start_MB"] = double(baseKb) / 1024.0;
        state.counters["start_peak_MB"] = double(StatusKb("VmHWM:")) / 1024.0;
        {
            ShowPlayer player(ShowScript::Load(folder.path()), Screen, 1);
            const qint64 period = 1500 + 1000;
            for (int k = 0; k < 1000; ++k) {
                benchmark::DoNotOptimize(player.FrameAt(k * period + 750).constBits());
                benchmark::DoNotOptimize(player.FrameAt(k * period + 1500).constBits());
                player.PreloadNext();
            }
        }
        const long peakKb = StatusKb("VmHWM:");
        const double frameMb = Screen.width() * Screen.height() * 4 / 1048576.0;
        state.counters["peak_over_start_MB"] = double(peakKb - baseKb) / 1024.0;
        state.counters["budget_MB"] = 5 * frameMb; // three frames and two pictures
    }
}
BENCHMARK(PeakMemoryThousandPictures)->Iterations(1)->Unit(benchmark::kMillisecond);

// Processor time of a full-screen saver window while its picture stands (speed 30: 30 s a picture).
void StillPictureCpu(benchmark::State &state) {
    QTemporaryDir folder;
    LayOutSaver(folder.path(), 3, {1600, 1200}, QStringLiteral("Spin|2|1"), 30);
    LiveClock clock;
    SaverWindow window(ShowScript::Load(folder.path()), Screen, 1, clock);
    window.resize(Screen);
    window.show();
    QTest::qWait(1500); // the first picture comes in and the next is decoded ahead
    double cpuMs = 0;
    double wallMs = 0;
    for (auto _ : state) {
        // A plain event loop, so the waiting itself costs nothing (QTest::qWait polls).
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        const double before = ProcessCpuMs();
        loop.exec();
        cpuMs += ProcessCpuMs() - before;
        wallMs += 3000;
    }
    state.counters["cpu_ms_per_s"] = cpuMs / wallMs * 1000.0;
    state.counters["moving"] = window.Player().IsMoving() ? 1 : 0;
}
BENCHMARK(StillPictureCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Paints frame after frame into a screen-sized image, as a window paints it, and reports the slowest
// frame and the processor time of a frame. Qt may share large fills out to its own threads: the
// processor time counts the work of all of them.
template <typename Paint> void PaintFrames(benchmark::State &state, QSize screen, const Paint &paint) {
    QImage frame(screen, QImage::Format_RGB32);
    int step = 0;
    double slowestMs = 0;
    QElapsedTimer timer;
    const double cpuBefore = ProcessCpuMs();
    for (auto _ : state) {
        timer.start();
        QPainter painter(&frame);
        paint(painter, step);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
        slowestMs = std::max(slowestMs, double(timer.nsecsElapsed()) / 1e6);
        ++step;
    }
    state.counters["slowest_ms"] = slowestMs;
    state.counters["process_cpu_ms"] = (ProcessCpuMs() - cpuBefore) / double(step);
}

// Every frame of one transition (60 steps from start to end, as at 60 frames a second over one
// second), painted the way a window paints it. Reports the mean and the slowest frame.
void TransitionFrames(benchmark::State &state) {
    const auto kind = TransitionKind(state.range(0));
    const QSize screen(int(state.range(1)) * 16 / 9, int(state.range(1)));
    const QImage from = Detailed(FittedSize({4, 3}, screen), 1); // pillar-boxed
    const QImage to = Detailed(FittedSize({16, 9}, screen), 2);  // fills the screen
    constexpr int Steps = 60;
    PaintFrames(state, screen, [&](QPainter &painter, int step) {
        PaintTransition(painter, screen, from, to, kind, step % 4,
                        EaseProgress(double(step % Steps) / Steps, 1));
    });
    state.SetLabel(QStringLiteral("%1 %2x%3")
                       .arg(QLatin1String(TransitionName(kind)))
                       .arg(screen.width())
                       .arg(screen.height())
                       .toStdString());
}
BENCHMARK(TransitionFrames)
    ->ArgsProduct({benchmark::CreateDenseRange(0, TransitionKindCount - 1, 1), {1080, 2160}})
    ->Unit(benchmark::kMillisecond);

// One step of a transition at 3840 x 2160, painted again and again: where in a change its costliest
// frames lie (the steps a live window times before a change to choose its pace).
void TransitionStep(benchmark::State &state) {
    const auto kind = TransitionKind(state.range(0));
    const double p = double(state.range(1)) / 100.0;
    const QSize screen(3840, 2160);
    const QImage from = Detailed(FittedSize({4, 3}, screen), 1);
    const QImage to = Detailed(FittedSize({16, 9}, screen), 2);
    PaintFrames(state, screen,
                [&](QPainter &painter, int) { PaintTransition(painter, screen, from, to, kind, 0, p); });
    state.SetLabel(QStringLiteral("%1 at %2").arg(QLatin1String(TransitionName(kind))).arg(p).toStdString());
}
BENCHMARK(TransitionStep)
    ->ArgsProduct({benchmark::CreateDenseRange(0, TransitionKindCount - 1, 1),
                   {10, 30, 50, 70, 80, 90, 95, 99}})
    ->Unit(benchmark::kMillisecond);

// Every frame of a picture standing with pan and zoom (over 5 s at 60 frames a second), with a
// caption, painted the way a window paints it. Reports the mean and the slowest frame.
void PanZoomFrames(benchmark::State &state) {
    const QSize screen(int(state.range(0)) * 16 / 9, int(state.range(0)));
    const QImage picture = Detailed(FittedSize({4, 3}, screen), 1);
    const QImage caption = MakeCaption(QStringLiteral("Beach at dawn, 2024"), screen);
    constexpr int Steps = 300;
    PaintFrames(state, screen, [&](QPainter &painter, int step) {
        PaintPanZoom(painter, screen, picture, double(step % Steps) / Steps, 0.7);
        PaintCaption(painter, screen, caption, 1.0);
    });
    state.SetLabel(
        QStringLiteral("pan and zoom %1x%2").arg(screen.width()).arg(screen.height()).toStdString());
}
BENCHMARK(PanZoomFrames)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);

// A photo-like picture: smooth gradients and soft waves with fine noise over them, which costs a
// JPEG encoder and decoder what a photo costs.
QImage PhotoLike(QSize size, int seed) {
    QImage image(size, QImage::Format_RGB32);
    quint32 noise = quint32(seed) * 2654435761u + 1;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const double v = double(y) / size.height();
        for (int x = 0; x < size.width(); ++x) {
            const double u = double(x) / size.width();
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28) - 8;
            const double wave = 40 * std::sin(u * 9 + seed) * std::cos(v * 7);
            line[x] = qRgb(std::clamp(int(60 + 150 * u + wave) + grain, 0, 255),
                           std::clamp(int(90 + 100 * v - wave / 2) + grain, 0, 255),
                           std::clamp(int(180 - 120 * u * v + wave) + grain, 0, 255));
        }
    }
    return image;
}

// Reading and fitting one picture, done once per change while the previous picture stands:
// arguments width, height, kind (0 bitmap, 1 JPEG as the engine reads it, 2 the same JPEG through
// Qt's reader with a scaled size, for comparison), the screen's height (16:9).
void PictureAtChange(benchmark::State &state) {
    QTemporaryDir folder;
    const QSize size(int(state.range(0)), int(state.range(1)));
    const int kind = int(state.range(2));
    const QSize screen(int(state.range(3)) * 16 / 9, int(state.range(3)));
    const QString path =
        folder.filePath(kind == 0 ? QStringLiteral("picture.bmp") : QStringLiteral("picture.jpg"));
    if (kind == 0)
        PhotoLike(size, 3).save(path, "BMP");
    else
        PhotoLike(size, 3).save(path, "JPG", 92);
    const double cpuStart = ProcessCpuMs();
    for (auto _ : state) {
        if (kind == 2) {
            QImageReader reader(path);
            reader.setScaledSize(FittedSize(size, screen));
            benchmark::DoNotOptimize(reader.read().convertToFormat(QImage::Format_RGB32).constBits());
        } else {
            const QImage picture = DecodeFittedPicture(path, screen);
            if (picture.size() != FittedSize(size, screen))
                state.SkipWithError("not read at its fitted size");
            benchmark::DoNotOptimize(picture.constBits());
        }
    }
    state.counters["cpu_ms"] = (ProcessCpuMs() - cpuStart) / double(state.iterations());
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1048576.0;
    static const char *const kinds[] = {"bitmap", "JPEG", "JPEG via QImageReader"};
    state.SetLabel(QStringLiteral("%1x%2 %3 fitted to %4x%5")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(QLatin1String(kinds[kind]))
                       .arg(screen.width())
                       .arg(screen.height())
                       .toStdString());
}
BENCHMARK(PictureAtChange)
    ->Args({800, 600, 0, 1080})
    ->Args({1920, 1080, 0, 1080})
    ->Args({4000, 3000, 0, 1080})
    ->ArgsProduct({{2880, 3840}, {2160}, {0, 1, 2}, {1080, 2160}})
    ->Unit(benchmark::kMillisecond);

// Memory a live window's show needs beyond its start, counted in full-screen frames (4 bytes a
// pixel): the window's own frame and two pictures of screen size (the two of a change, or the one
// standing and the next decoded ahead). Four screen-filling pictures, every transition run through.
// Every large buffer gets pages of its own (no reuse of heap that earlier work freed, which would
// hide a buffer), and a small show runs first, so the library code a first window pages in is not
// counted as the show's.
void WindowShowMemory(benchmark::State &state) {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const QSize screen(int(state.range(0)) * 16 / 9, int(state.range(0)));
    QTemporaryDir folder;
    LayOutSaver(folder.path(), 4, screen, QStringLiteral("Random|2|1"), 1);
    {
        const QSize small(192, 108);
        QTemporaryDir warmUp;
        LayOutSaver(warmUp.path(), 2, small, QStringLiteral("Random|2|1"), 1);
        LiveClock clock;
        SaverWindow window(ShowScript::Load(warmUp.path()), small, 1, clock);
        window.resize(small);
        window.show();
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit); // two changes
        loop.exec();
    }
    for (auto _ : state) {
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5" << std::flush;
        }
        const long baseKb = StatusKb("VmRSS:");
        {
            LiveClock clock;
            SaverWindow window(ShowScript::Load(folder.path()), screen, 1, clock);
            window.resize(screen);
            window.show();
            QEventLoop loop;
            QTimer::singleShot(9000, &loop, &QEventLoop::quit); // six changes
            loop.exec();
        }
        const double frameKb = double(screen.width()) * screen.height() * 4 / 1024.0;
        state.counters["peak_over_start_frames"] = double(StatusKb("VmHWM:") - baseKb) / frameKb;
        state.counters["frame_MB"] = frameKb / 1024.0;
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
}
// Last, since its way of allocating large buffers stays for the rest of the process.
BENCHMARK(WindowShowMemory)
    ->Arg(1080)
    ->Arg(2160)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
