// CopyFiles to a fixed drive against `cp -r` of the same files, in the same run: 2,000 files of
// 100 KiB and 4 files of 500 MiB. Only the copy is timed; between runs the copy is deleted and the
// disk synced, so every run starts from the same state.
#include "CopyEngine.h"
#include "Drives.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

using namespace zanto;

// What the page does, minus the drawing: it lets messages through.
class QuietPage : public CopyObserver {
public:
    void ShowActivity(const QString &) override {}
    void ShowFileName(const QString &) override {}
    void ShowProgress(std::int64_t, std::int64_t) override {}
    void BringToFront() override {}
    BoxButton Ask(CopyBox, const BoxRequest &) override { return BoxYes; }
    void ProcessMessages() override { QCoreApplication::processEvents(); }
};

QTemporaryDir &Work() {
    static QTemporaryDir work([] {
        const QByteArray place = qgetenv("ZANTO_BENCH_DIR");
        return (place.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(place)) +
               "/zanto-copy-bench-XXXXXX";
    }());
    return work;
}

// A source folder of `count` files of `size` bytes, made once.
QString SourceOf(const QString &name, int count, qint64 size) {
    const QString folder = Work().filePath(name) + '/';
    if (QDir(folder).exists())
        return folder;
    QDir().mkpath(folder);
    QByteArray block(1 << 20, '\0');
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 31 + i / 997);
    for (int f = 0; f < count; ++f) {
        QFile file(folder + QStringLiteral("file%1.bmp").arg(f, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        for (qint64 left = size; left > 0; left -= block.size())
            file.write(block.constData(), std::min<qint64>(left, block.size()));
    }
    ::sync();
    return folder;
}

void Forget(const QString &folder) {
    QDir(folder).removeRecursively();
    ::sync();
}

template <typename Copy>
void Measure(benchmark::State &state, const QString &source, qint64 bytes, Copy copy) {
    const QString target = Work().filePath("copy") + '/';
    Forget(target);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        copy(source, target);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        Forget(target);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void CopyWithEngine(const QString &source, const QString &target) {
    QuietPage page;
    SystemDrives drives;
    CopyEngine engine(page, drives, CopyTexts{}, QDir::tempPath() + '/');
    if (engine.CopyFiles(source, target, QStringLiteral("*.*")) != CopyOutcome::Completed)
        std::abort();
}

void CopyWithCp(const QString &source, const QString &target) {
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), source, target}) != 0)
        std::abort();
}

constexpr int SmallCount = 2000;
constexpr qint64 SmallSize = 100 * 1024;
constexpr int LargeCount = 4;
constexpr qint64 LargeSize = qint64{500} << 20;

void SmallFiles_CopyFiles(benchmark::State &state) {
    Measure(state, SourceOf("small", SmallCount, SmallSize), SmallCount * SmallSize, CopyWithEngine);
}
void SmallFiles_cp(benchmark::State &state) {
    Measure(state, SourceOf("small", SmallCount, SmallSize), SmallCount * SmallSize, CopyWithCp);
}
void LargeFiles_CopyFiles(benchmark::State &state) {
    Measure(state, SourceOf("large", LargeCount, LargeSize), LargeCount * LargeSize, CopyWithEngine);
}
void LargeFiles_cp(benchmark::State &state) {
    Measure(state, SourceOf("large", LargeCount, LargeSize), LargeCount * LargeSize, CopyWithCp);
}

BENCHMARK(SmallFiles_cp)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(SmallFiles_CopyFiles)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(LargeFiles_cp)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(LargeFiles_CopyFiles)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Work().remove();
    return 0;
}
