// The sequence file with large sequences: saving one sequence (one open, one pass, one flush) and
// gathering the pictures that a project uses (one open, one pass over every list).
#include "SequenceFile.h"

#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace zanto;

QStringList PictureNames(int count, const QString &prefix) {
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("%1%2.bmp").arg(prefix).arg(i));
    return names;
}

void SaveSequenceOfPictures(benchmark::State &state) {
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ZANTO.SEQ"));
    CreateSequenceFile(path);
    AddSequence(path, {QStringLiteral("Birds")}, QStringLiteral("bad name"));
    const QStringList pictures = PictureNames(count, QStringLiteral("picture"));
    // Every timed save replaces a full section, as a save from the editor does.
    SaveSequence(path, QStringLiteral("Birds"), pictures, Method::Spin, Speed::Medium);
    for (auto _ : state)
        SaveSequence(path, QStringLiteral("Birds"), pictures, Method::Spin, Speed::Medium);
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(SaveSequenceOfPictures)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A sequence file of `sequences` sequences of 1,000 pictures: 500 shared by all (in another letter
// case in every other sequence), 500 of their own.
void WriteProject(const QString &path, int sequences) {
    CreateSequenceFile(path);
    QStringList names;
    for (int s = 0; s < sequences; ++s)
        names.prepend(QStringLiteral("Seq%1").arg(s));
    AddSequence(path, names, QStringLiteral("bad name"));
    const QStringList shared = PictureNames(500, QStringLiteral("shared"));
    const QStringList sharedUpper = PictureNames(500, QStringLiteral("SHARED"));
    for (int s = 0; s < sequences; ++s) {
        const QStringList pictures =
            (s % 2 ? sharedUpper : shared) + PictureNames(500, QStringLiteral("own%1-").arg(s));
        SaveSequence(path, QStringLiteral("Seq%1").arg(s), pictures, Method::Random, Speed::Fast);
    }
}

void GatherUsedPicturesOfSequences(benchmark::State &state) {
    const int sequences = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ZANTO.SEQ"));
    WriteProject(path, sequences);

    qsizetype used = 0;
    for (auto _ : state) {
        const UsedPictures result = GatherUsedPictures(path);
        used = result.Names().size();
        benchmark::DoNotOptimize(result);
    }
    if (used != 500 + 500 * static_cast<qsizetype>(sequences))
        state.SkipWithError("wrong number of used pictures");
    state.SetComplexityN(sequences * 1'000);
    state.SetItemsProcessed(state.iterations() * sequences * 1'000);
}
BENCHMARK(GatherUsedPicturesOfSequences)
    ->Arg(10)
    ->Arg(100)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The same files read for their list of sequences only: what opening the file costs by itself.
void OpenLargeSequenceFile(benchmark::State &state) {
    const int sequences = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ZANTO.SEQ"));
    WriteProject(path, sequences);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadSequenceList(path));
    state.SetComplexityN(sequences * 1'000);
}
BENCHMARK(OpenLargeSequenceFile)
    ->Arg(10)
    ->Arg(100)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
