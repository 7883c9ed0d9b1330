// ProfileFile at scale: one open, N writes of new keys, one flush and N reads back; the flush of
// 100,000 keys on its own; and, as the baseline, a plain buffered write of the same bytes.
#include "ProfileFile.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace zanto;

const QString Section = QStringLiteral("Pictures");

QStringList Keys(int count) {
    QStringList keys;
    keys.reserve(count);
    for (int i = 1; i <= count; ++i)
        keys.append(QString::number(i).rightJustified(2, QLatin1Char('0')));
    return keys;
}

QString ValueFor(const QString &key) {
    return QStringLiteral("picture") + key + QStringLiteral(".bmp|Spin");
}

void WriteAll(ProfileFile &profile, const QStringList &keys) {
    for (const QString &key : keys)
        profile.WriteString(Section, key, ValueFor(key));
}

void WriteFlushRead(benchmark::State &state) {
    const QStringList keys = Keys(static_cast<int>(state.range(0)));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ZANTO.SEQ"));
    for (auto _ : state) {
        QFile::remove(path);
        ProfileFile profile(path);
        WriteAll(profile, keys);
        profile.Flush();
        qsizetype total = 0;
        for (const QString &key : keys)
            total += profile.ReadString(Section, key, QString()).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WriteFlushRead)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Only the flush is timed: the writes that make it dirty are set up outside the clock.
void FlushOnly(benchmark::State &state) {
    const QStringList keys = Keys(static_cast<int>(state.range(0)));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ZANTO.SEQ"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        {
            ProfileFile profile(path);
            WriteAll(profile, keys);
            state.ResumeTiming();
            profile.Flush();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(FlushOnly)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The baseline: the same bytes written line by line through a buffered stream to a new file.
void PlainBufferedWrite(benchmark::State &state) {
    const QStringList keys = Keys(static_cast<int>(state.range(0)));
    QByteArrayList lines;
    lines.append("[" + Section.toUtf8() + "]\r\n");
    for (const QString &key : keys)
        lines.append(key.toUtf8() + '=' + ValueFor(key).toUtf8() + "\r\n");
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("plain.txt")));
    qsizetype bytes = 0;
    for (auto _ : state) {
        std::remove(path.constData());
        std::FILE *file = std::fopen(path.constData(), "wb");
        bytes = 0;
        for (const QByteArray &line : lines)
            bytes += static_cast<qsizetype>(
                std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), file));
        std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(PlainBufferedWrite)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
