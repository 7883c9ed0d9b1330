// Picked photos converted into the picture folder (CopyPicturesInto, on every core) against
// ImageMagick's `convert` of the same files to BMP3 in the same run: 100 JPEG photos of 4000 x 3000.
// The peer runs one `convert` per file, as a script would: one at a time, and two at a time so it
// uses both cores as well. The wizard also scales each photo down to 2880 x 2160, which `convert`
// is not asked to do, and keeps it as a JPEG (pick_bench compares that with bitmaps). Goal:
// time_vs_convert2 (against two at a time) at most 1.
#include "BenchFolder.h"
#include "CameraPhoto.h"
#include "PictureChild.h"
#include "PictureFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>

namespace {

using namespace zanto;

constexpr int PhotoCount = 100;
constexpr int Distinct = 4; // different photos, repeated under other names

QTemporaryDir &Work() {
    return zanto::bench::WorkFolder("zanto-convert-bench");
}

QStringList Photos() {
    static const QStringList files =
        zanto::bench::CameraPhotoFiles(Work().filePath("photos"), PhotoCount, Distinct, 12);
    return files;
}

QString FreshTarget() {
    const QString target = Work().filePath("ZANTO") + '/';
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    return target;
}

void ConvertWithWizard(const QStringList &photos, const QString &target) {
    for (const PickedPicture &picture : CopyPicturesInto(target, photos))
        if (picture.outcome != PictureCopyOutcome::Stored)
            std::abort();
}

// One `convert` per photo, `atOnce` of them running at a time.
void ConvertWithImageMagick(const QStringList &photos, const QString &target, int atOnce) {
    std::deque<std::unique_ptr<QProcess>> running;
    const auto finishOldest = [&running] {
        QProcess &process = *running.front();
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            std::abort();
        running.pop_front();
    };
    for (const QString &photo : photos) {
        if (static_cast<int>(running.size()) >= atOnce)
            finishOldest();
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("convert"), {photo, QStringLiteral("BMP3:") + target +
                                                              QFileInfo(photo).completeBaseName() + ".bmp"});
        running.push_back(std::move(process));
    }
    while (!running.empty())
        finishOldest();
}

double Seconds(const std::function<void(const QString &)> &convert) {
    const QString target = FreshTarget();
    const auto start = std::chrono::steady_clock::now();
    convert(target);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QDir(target).removeRecursively();
    return seconds;
}

// Each iteration runs all three, the wizard first and last in turn, so all meet the same load on a
// shared machine; the time reported is the wizard's, with the peers' times and the ratios beside it.
void HundredPhotos(benchmark::State &state) {
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    const QStringList photos = Photos();
    const auto wizard = [&](const QString &target) { ConvertWithWizard(photos, target); };
    const auto one = [&](const QString &target) { ConvertWithImageMagick(photos, target, 1); };
    const auto two = [&](const QString &target) { ConvertWithImageMagick(photos, target, 2); };
    double mine = 0, single = 0, pair = 0;
    bool wizardFirst = true;
    for (auto _ : state) {
        double seconds = 0;
        if (wizardFirst)
            seconds = Seconds(wizard);
        single += Seconds(one);
        pair += Seconds(two);
        if (!wizardFirst)
            seconds = Seconds(wizard);
        wizardFirst = !wizardFirst;
        state.SetIterationTime(seconds);
        mine += seconds;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["photos_per_s"] = PhotoCount * runs / mine;
    state.counters["convert1_ms"] = 1000 * single / runs;
    state.counters["convert2_ms"] = 1000 * pair / runs;
    state.counters["time_vs_convert1"] = mine / single;
    state.counters["time_vs_convert2"] = mine / pair;
}

BENCHMARK(HundredPhotos)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (const std::optional<int> code = zanto::ServePictureDecodeIfAsked(argc, argv))
        return *code;
    return zanto::bench::RunFileBenchmarks(argc, argv, Work());
}
