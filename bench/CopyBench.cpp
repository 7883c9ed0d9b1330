// CopyFiles to a fixed drive against `cp -r` followed by `sync` of the same files, in the same run:
// 2,000 files of 100 KiB and 4 files of 500 MiB. Both end with the files on the disk (the engine
// flushes its file system before a call completes). Only the copies are timed; after each the copy
// is deleted and the disk synced, so every copy starts from the same state. Goals: time_vs_cp at most
// 1.5 for the small files, at most 1/0.9 for the large ones. The EachFlushed runs copy the same
// files one by one, each flushed before its rename, the other way a copy can reach the disk.
#include "BenchFolder.h"
#include "CopyEngine.h"
#include "Drives.h"
#include "FileSystem.h"
#include "QuietPage.h"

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

QTemporaryDir &Work() {
    return zanto::bench::WorkFolder("zanto-copy-bench");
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

// Each iteration copies with both, in alternating order, so that both meet the same load on a shared
// machine; the time reported is the engine's, with cp's time and the ratio beside it.
template <typename Engine, typename Peer>
void Measure(benchmark::State &state, const QString &source, qint64 bytes, Engine engine, Peer peer) {
    const QString target = Work().filePath("copy") + '/';
    Forget(target);
    auto timed = [&](auto copy) {
        const auto start = std::chrono::steady_clock::now();
        copy(source, target);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Forget(target);
        return seconds;
    };
    // One untimed round first: the first copy after the files were made pays for the disk settling.
    timed(engine);
    timed(peer);
    double engineSeconds = 0;
    double peerSeconds = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        double mine = 0;
        double theirs = 0;
        if (engineFirst) {
            mine = timed(engine);
            theirs = timed(peer);
        } else {
            theirs = timed(peer);
            mine = timed(engine);
        }
        engineFirst = !engineFirst;
        state.SetIterationTime(mine);
        engineSeconds += mine;
        peerSeconds += theirs;
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["cp_ms"] = 1000 * peerSeconds / static_cast<double>(state.iterations());
    state.counters["time_vs_cp"] = engineSeconds / peerSeconds;
}

void CopyWithEngine(const QString &source, const QString &target) {
    bench::QuietPage page;
    SystemDrives drives;
    CopyEngine engine(page, drives, CopyTexts{});
    if (engine.CopyFiles(source, target, QStringLiteral("*.*")) != CopyOutcome::Completed)
        std::abort();
}

// Each file copied and flushed on its own, then its folder.
void CopyEachFlushed(const QString &source, const QString &target) {
    if (!QDir().mkpath(target))
        std::abort();
    for (const QString &name : QDir(source).entryList(QDir::Files))
        if (!CopyFileReplace(source + name, target + name, nullptr, Durability::Flushed))
            std::abort();
}

void CopyWithCpAndSync(const QString &source, const QString &target) {
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), source, target}) != 0 ||
        QProcess::execute(QStringLiteral("sync"), {}) != 0)
        std::abort();
}

constexpr int SmallCount = 2000;
constexpr qint64 SmallSize = 100 * 1024;
constexpr int LargeCount = 4;
constexpr qint64 LargeSize = qint64{500} << 20;

void SmallFiles(benchmark::State &state) {
    Measure(state, SourceOf("small", SmallCount, SmallSize), SmallCount * SmallSize, CopyWithEngine,
            CopyWithCpAndSync);
}
void LargeFiles(benchmark::State &state) {
    Measure(state, SourceOf("large", LargeCount, LargeSize), LargeCount * LargeSize, CopyWithEngine,
            CopyWithCpAndSync);
}
void SmallFilesEachFlushed(benchmark::State &state) {
    Measure(state, SourceOf("small", SmallCount, SmallSize), SmallCount * SmallSize, CopyEachFlushed,
            CopyWithCpAndSync);
}
void LargeFilesEachFlushed(benchmark::State &state) {
    Measure(state, SourceOf("large", LargeCount, LargeSize), LargeCount * LargeSize, CopyEachFlushed,
            CopyWithCpAndSync);
}

BENCHMARK(SmallFiles)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(SmallFilesEachFlushed)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(LargeFiles)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(LargeFilesEachFlushed)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return zanto::bench::RunFileBenchmarks(argc, argv, Work());
}
