// Time from process start to the first page shown: the wizard against a bare Qt window, in one run.
// Both signal "shown" by starting to listen on their local socket, which the benchmark polls.
#include "Instance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <benchmark/benchmark.h>

namespace {

void MeasureStart(benchmark::State &state, const QString &program, const QString &windowClass) {
    for (auto _ : state) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer clock;
        clock.start();
        process.start(program, {});
        if (!process.waitForStarted(10000)) {
            state.SkipWithError("program did not start");
            return;
        }
        while (!zanto::InstanceListening(windowClass)) {
            if (clock.elapsed() > 20000 || process.state() == QProcess::NotRunning) {
                state.SkipWithError("program never showed its window");
                return;
            }
            QThread::usleep(500);
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        process.kill();
        process.waitForFinished(5000);
    }
}

void BM_StartBareWindow(benchmark::State &state) {
    MeasureStart(state, QStringLiteral(BARE_WINDOW_BINARY), QStringLiteral("BareWindow"));
}

void BM_StartWizard(benchmark::State &state) {
    MeasureStart(state, QStringLiteral(ZANTOWIZ_BINARY), QStringLiteral("TFormStarting"));
}

BENCHMARK(BM_StartBareWindow)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartWizard)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
