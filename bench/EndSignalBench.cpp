// The moment left to a daemon's signal at the engine's start: the engine (full screen, offscreen
// platform) is started and sent SIGTERM after a delay, from 0 to 30 ms in steps of 250 us. Before
// its handlers are in place (first thing in main(), so what is left is the dynamic loader's work of
// mapping and binding the Qt libraries) the signal kills it; afterwards it ends with code 0.
// "window_us" is the longest delay at which a start was still killed, "first_clean_us" the shortest
// at which one ended cleanly; "killed" counts the starts killed of all tried.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Starts the engine, signals it after `delay` and tells whether the signal killed it.
bool KilledBySignal(std::chrono::microseconds delay) {
    char program[] = ZANTO_SCR_BINARY;
    char saver[] = "-s";
    char *arguments[] = {program, saver, nullptr};
    pid_t child = 0;
    const auto start = std::chrono::steady_clock::now();
    if (::posix_spawn(&child, program, nullptr, nullptr, arguments, environ) != 0)
        return false;
    while (std::chrono::steady_clock::now() - start < delay) {
    }
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
}

void EndSignalWindow(benchmark::State &state) {
    long window = -1;
    long firstClean = -1;
    int killed = 0;
    int tried = 0;
    for (auto _ : state) {
        for (long us = 0; us <= 30000; us += 250) {
            ++tried;
            if (KilledBySignal(std::chrono::microseconds(us))) {
                ++killed;
                window = std::max(window, us);
            } else if (firstClean < 0 || us < firstClean) {
                firstClean = us;
            }
        }
    }
    state.counters["window_us"] = double(window);
    state.counters["first_clean_us"] = double(firstClean);
    state.counters["killed"] = killed;
    state.counters["tried"] = tried;
}
BENCHMARK(EndSignalWindow)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
