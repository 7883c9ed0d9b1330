// Picture bombs (a few hundred bytes declaring hundreds of megapixels or gigabytes of metadata)
// refused by the wizard's conversion and preview and by the engine's decoder: the time each
// refusal takes and the memory it adds (goal: well under 2 s and 200 MB).
#include "PictureBombs.h"
#include "PictureChild.h"
#include "PictureConversion.h"
#include "PictureDecoder.h"
#include "ProcessStatus.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

using namespace zanto;

namespace {

enum Reader { Conversion, Preview, Engine };

void RefuseBomb(benchmark::State &state, size_t bomb, Reader reader) {
    QTemporaryDir folder;
    const test::PictureBomb fixture = test::PictureBombs()[bomb];
    const QString path = folder.filePath(fixture.name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(fixture.bytes) != fixture.bytes.size()) {
        state.SkipWithError("cannot write the bomb");
        return;
    }
    file.close();
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5" << std::flush; // the peak starts again from here
    }
    const long baseKb = StatusKb("VmRSS:");
    bool refused = true;
    for (auto _ : state) {
        switch (reader) {
        case Conversion:
            refused = refused && !StorePictureFile(path);
            break;
        case Preview:
            refused = refused && ReadPicturePreview(path, {212, 172}, DecodeStop()).image.isNull();
            break;
        case Engine:
            refused = refused && DecodeFittedPicture(path, {3840, 2160}).isNull();
            break;
        }
    }
    state.counters["peak_over_start_MB"] = double(StatusKb("VmHWM:") - baseKb) / 1024.0;
    state.counters["file_bytes"] = double(fixture.bytes.size());
    if (!refused)
        state.SkipWithError("the bomb was decoded");
}

void RegisterBombs() {
    const std::vector<test::PictureBomb> bombs = test::PictureBombs();
    const char *readers[] = {"Conversion", "Preview", "Engine"};
    for (size_t i = 0; i < bombs.size(); ++i) {
        for (int reader = Conversion; reader <= Engine; ++reader) {
            const std::string name = std::string(readers[reader]) + "/" + bombs[i].name.toStdString();
            benchmark::RegisterBenchmark(name.c_str(), RefuseBomb, i, Reader(reader))
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    if (const std::optional<int> code = ServePictureDecodeIfAsked(argc, argv))
        return *code;
    QGuiApplication app(argc, argv);
    ApplyPictureBudget();
    RegisterBombs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
