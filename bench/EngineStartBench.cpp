// The saver engine's start: from reading the files beside the engine to the first frame, for a
// saver of 100, 1,000 and 10,000 sequences of one picture each. The time should grow in step with
// the number of sequences (10 times the sequences, at most 12 times the time).
#include "ShowPlayer.h"
#include "ShowScript.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace zanto;

const QSize Screen(1920, 1080);

// A saver of `count` sequences, each naming one of four small bitmaps.
void LayOutSequences(const QString &folder, int count) {
    QDir().mkpath(folder + QStringLiteral("/ZANTO"));
    QFile settings(folder + QStringLiteral("/ZANTO.INI"));
    settings.open(QIODevice::WriteOnly);
    settings.write("[INDEX]\r\nPalette=256col\r\nSpeed=0\r\n[Zanto]\r\nCurrent=ZANTO\r\nItems=1\r\n"
                   "01=ZANTO|No Comment\r\n");
    for (int i = 0; i < 4; ++i) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 90, 200, 200));
        image.save(folder + QStringLiteral("/ZANTO/P%1.BMP").arg(i), "BMP");
    }
    QByteArray text = "[INDEX]\r\nItems=" + QByteArray::number(count) + "\r\nSpeed=15\r\n";
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("%1=Sequence %2\r\n").arg(i, 2, 10, QLatin1Char('0')).arg(i).toUtf8();
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("[Sequence %1]\r\nItems=1\r\nEffect=%2\r\n01=P%3.BMP\r\n")
                    .arg(i)
                    .arg(i % 2 ? QStringLiteral("Spin|6|1") : QStringLiteral("Random|6|1"))
                    .arg(i % 4)
                    .toUtf8();
    QFile sequences(folder + QStringLiteral("/ZANTO/ZANTO.SEQ"));
    sequences.open(QIODevice::WriteOnly);
    sequences.write(text);
}

void StartToFirstFrame(benchmark::State &state) {
    const int count = int(state.range(0));
    QTemporaryDir folder;
    LayOutSequences(folder.path(), count);
    for (auto _ : state) {
        ShowPlayer player(ShowScript::Load(folder.path()), Screen, 1);
        benchmark::DoNotOptimize(player.FrameAt(0).constBits());
    }
    state.counters["sequences"] = count;
    state.counters["us_per_sequence"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(StartToFirstFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
