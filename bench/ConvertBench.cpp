// Picked photos converted into the picture folder (CopyPicturesInto) against ImageMagick's `convert`
// given the same work in the same run: 100 JPEG photos of 4000 x 3000, each turned by its EXIF
// orientation, scaled down smoothly to fit 3840 x 2160 (2880 x 2160) and written as a JPEG of
// quality 95 with 4:2:0 chroma, as the wizard keeps them. The peer runs one `convert` per photo, as
// many at a time as the wizard has workers. Goal: time_vs_convert at most 1.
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
// The wizard's conversion workers, and the peer's processes running at once.
constexpr int Workers = 4;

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
    for (const PickedPicture &picture : CopyPicturesInto(target, photos, {}, Workers))
        if (picture.outcome != PictureCopyOutcome::Stored)
            std::abort();
}

// One `convert` per photo, `atOnce` of them running at a time, each doing what the wizard does.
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
        process->start(QStringLiteral("convert"),
                       {photo, QStringLiteral("-auto-orient"), QStringLiteral("-resize"),
                        QStringLiteral("3840x2160>"), QStringLiteral("-sampling-factor"),
                        QStringLiteral("4:2:0"), QStringLiteral("-quality"), QStringLiteral("95"),
                        QStringLiteral("JPG:") + target + QFileInfo(photo).completeBaseName() + ".JPG"});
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

// Each iteration runs both, the wizard first and last in turn, so both meet the same load on a
// shared machine; the time reported is the wizard's, with the peer's time and the ratio beside it.
void HundredPhotos(benchmark::State &state) {
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    const QStringList photos = Photos();
    const auto wizard = [&](const QString &target) { ConvertWithWizard(photos, target); };
    const auto peer = [&](const QString &target) { ConvertWithImageMagick(photos, target, Workers); };
    double mine = 0, theirs = 0;
    bool wizardFirst = true;
    for (auto _ : state) {
        double seconds = 0;
        if (wizardFirst)
            seconds = Seconds(wizard);
        theirs += Seconds(peer);
        if (!wizardFirst)
            seconds = Seconds(wizard);
        wizardFirst = !wizardFirst;
        state.SetIterationTime(seconds);
        mine += seconds;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["photos_per_s"] = PhotoCount * runs / mine;
    state.counters["convert_ms"] = 1000 * theirs / runs;
    state.counters["time_vs_convert"] = mine / theirs;
}

BENCHMARK(HundredPhotos)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (const std::optional<int> code = zanto::ServePictureDecodeIfAsked(argc, argv))
        return *code;
    return zanto::bench::RunFileBenchmarks(argc, argv, Work());
}
