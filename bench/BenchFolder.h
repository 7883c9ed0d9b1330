#pragma once
// For the benchmarks that work on files: the folder they make them in, under $ZANTO_BENCH_DIR (a
// disk of one's choice) or else the temporary folder, and a main that removes it at the end.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace zanto::bench {

// The program's work folder, named after `name` by the first call.
inline QTemporaryDir &WorkFolder(const char *name) {
    static QTemporaryDir work([name] {
        const QByteArray place = qgetenv("ZANTO_BENCH_DIR");
        return (place.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(place)) + '/' +
               QLatin1String(name) + "-XXXXXX";
    }());
    return work;
}

// Runs the benchmarks asked for on the command line, then removes `work`.
inline int RunFileBenchmarks(int argc, char **argv, QTemporaryDir &work) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    work.remove();
    return 0;
}

} // namespace zanto::bench
