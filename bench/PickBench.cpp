// Photos picked into a saver both ways, in the same run: 100 photo-like JPEGs of 4000 x 3000 (about
// 1.5 MB each, made here) kept compressed as the wizard picks them (CopyPicturesInto), against the
// older way that made each a 24-bit bitmap (ConvertToBitmapFile on as many workers, each written
// beside its place and renamed in). For each way: the saver's bytes, the pick time and the time the
// copy engine takes to install the picture folder. Goals: bytes_vs_bitmaps at most 0.125,
// pick_vs_bitmaps at most 1. QualityChoice/<q> gives, for the JPEG quality q, the PSNR of the
// fitted photos written as JPEG against the same photos as bitmaps, and their size.
#include "BenchFolder.h"
#include "CameraPhoto.h"
#include "CopyEngine.h"
#include "Drives.h"
#include "FileFormat.h"
#include "FileSystem.h"
#include "PictureChild.h"
#include "PictureConversion.h"
#include "PictureFiles.h"
#include "QuietPage.h"
#include "SequenceFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>

namespace {

using namespace zanto;

constexpr int PhotoCount = 100;
constexpr int Distinct = 10; // different photos, repeated under other names

QTemporaryDir &Work() {
    return zanto::bench::WorkFolder("zanto-pick-bench");
}

double LoadAverage() {
    double load = 0;
    return getloadavg(&load, 1) == 1 ? load : -1;
}

QStringList Photos() {
    static const QStringList files =
        zanto::bench::CameraPhotoFiles(Work().filePath("photos"), PhotoCount, Distinct, 5);
    return files;
}

QString FreshFolder(const QString &name) {
    const QString folder = Work().filePath(name) + '/';
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// The older pick: each photo made a bitmap on a worker, as many at once as the wizard's pick uses,
// and written beside its place and renamed in, in order. Names are the sequence's pictures.
QStringList PickAsBitmaps(const QStringList &photos, const QString &target) {
    const int workers = std::clamp(QThread::idealThreadCount(), 1, 4);
    std::vector<std::future<std::optional<QByteArray>>> made(static_cast<size_t>(photos.size()));
    const auto launch = [&](qsizetype at) {
        if (at < photos.size())
            made[static_cast<size_t>(at)] =
                std::async(std::launch::async, [path = photos[at]] { return ConvertToBitmapFile(path); });
    };
    for (int i = 0; i < workers; ++i)
        launch(i);
    QStringList names;
    for (qsizetype at = 0; at < photos.size(); ++at) {
        const std::optional<QByteArray> bitmap = made[static_cast<size_t>(at)].get();
        launch(at + workers);
        const QString name = StoredNameFor(QFileInfo(photos[at]).fileName(), QStringLiteral(".BMP"));
        if (!bitmap || !WriteFileAtomically(target + name, *bitmap))
            std::abort();
        names.append(name);
    }
    return names;
}

QStringList PickCompressed(const QStringList &photos, const QString &target) {
    QStringList names;
    for (const PickedPicture &picture : CopyPicturesInto(target, photos)) {
        if (picture.outcome != PictureCopyOutcome::Stored)
            std::abort();
        names.append(picture.name);
    }
    return names;
}

qint64 FolderBytes(const QString &folder) {
    qint64 bytes = 0;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files))
        bytes += file.size();
    return bytes;
}

// The install's copy of a picture folder: the pictures its sequence uses and the sequence file.
double InstallSeconds(const QString &pictures) {
    const QString target = FreshFolder("installed");
    bench::QuietPage page;
    SystemDrives drives;
    CopyEngine engine(page, drives, CopyTexts{}, QDir::tempPath() + '/');
    const auto start = std::chrono::steady_clock::now();
    if (engine.CopyFiles(pictures, target, QStringLiteral("*.BMP;*.JPG;*.JPEG;*.JPE;*.PNG;ZANTO.SEQ")) !=
        CopyOutcome::Completed)
        std::abort();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QDir(target).removeRecursively();
    return seconds;
}

struct Way {
    double pickSeconds = 0;
    double installSeconds = 0;
    qint64 bytes = 0;
};

Way Run(const char *folder, const std::function<QStringList(const QStringList &, const QString &)> &pick) {
    const QStringList photos = Photos();
    const QString target = FreshFolder(QString::fromLatin1(folder));
    Way way;
    const auto start = std::chrono::steady_clock::now();
    const QStringList names = pick(photos, target);
    way.pickSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    CreateSequenceFile(target + SequenceFileName);
    AddSequence(target + SequenceFileName, {QStringLiteral("Holiday")}, QStringLiteral("bad name"));
    SaveSequence(target + SequenceFileName, QStringLiteral("Holiday"), names, Method::Spin, Speed::Slow);
    way.bytes = FolderBytes(target);
    way.installSeconds = InstallSeconds(target);
    QDir(target).removeRecursively();
    return way;
}

// Each iteration picks both ways, in alternating order, so both meet the same load on a shared
// machine; the time reported is the compressed pick's, with the bitmap way's figures beside it.
void HundredPhotos(benchmark::State &state) {
    const QStringList photos = Photos();
    Way compressed, bitmaps;
    bool compressedFirst = true;
    const auto add = [](Way &sum, const Way &one) {
        sum.pickSeconds += one.pickSeconds;
        sum.installSeconds += one.installSeconds;
        sum.bytes = one.bytes;
    };
    for (auto _ : state) {
        Way mine;
        if (compressedFirst)
            mine = Run("compressed", PickCompressed);
        add(bitmaps, Run("bitmaps", PickAsBitmaps));
        if (!compressedFirst)
            mine = Run("compressed", PickCompressed);
        compressedFirst = !compressedFirst;
        add(compressed, mine);
        state.SetIterationTime(mine.pickSeconds);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["saver_MB"] = static_cast<double>(compressed.bytes) / 1e6;
    state.counters["bitmaps_saver_MB"] = static_cast<double>(bitmaps.bytes) / 1e6;
    state.counters["bytes_vs_bitmaps"] =
        static_cast<double>(compressed.bytes) / static_cast<double>(bitmaps.bytes);
    state.counters["bitmaps_pick_ms"] = 1000 * bitmaps.pickSeconds / runs;
    state.counters["pick_vs_bitmaps"] = compressed.pickSeconds / bitmaps.pickSeconds;
    state.counters["install_ms"] = 1000 * compressed.installSeconds / runs;
    state.counters["bitmaps_install_ms"] = 1000 * bitmaps.installSeconds / runs;
    qint64 photoBytes = 0;
    for (const QString &photo : photos)
        photoBytes += QFileInfo(photo).size();
    state.counters["photo_MB"] = static_cast<double>(photoBytes) / PhotoCount / 1e6;
    state.counters["load_1min_after"] = LoadAverage();
}

double Psnr(const QImage &a, const QImage &b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double squares = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar *p = x.constScanLine(row);
        const uchar *q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i)
            squares += (p[i] - q[i]) * (p[i] - q[i]);
    }
    const double mean = squares / (3.0 * x.width() * x.height());
    return 10 * std::log10(255.0 * 255.0 / mean);
}

// The distinct photos as the bitmap way stores them: decoded, turned and fitted.
const std::vector<QImage> &FittedPhotos() {
    static std::vector<QImage> fitted;
    if (fitted.empty()) {
        const QStringList photos = Photos();
        for (int i = 0; i < Distinct; ++i) {
            const std::optional<QByteArray> bmp = ConvertToBitmapFile(photos[i]);
            QImage image;
            if (!bmp || !image.loadFromData(*bmp, "BMP"))
                std::abort();
            fitted.push_back(image);
        }
    }
    return fitted;
}

void QualityChoice(benchmark::State &state) {
    const int quality = static_cast<int>(state.range(0));
    const std::vector<QImage> &fitted = FittedPhotos();
    double lowest = 1e9, sum = 0, bytes = 0;
    for (auto _ : state) {
        for (const QImage &image : fitted) {
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(quality);
            QImage back;
            if (!writer.write(image) || !back.loadFromData(jpeg, "JPEG"))
                std::abort();
            const double psnr = Psnr(image, back);
            lowest = std::min(lowest, psnr);
            sum += psnr;
            bytes += static_cast<double>(jpeg.size());
        }
    }
    const double count = static_cast<double>(state.iterations()) * static_cast<double>(fitted.size());
    state.counters["psnr_min_dB"] = lowest;
    state.counters["psnr_mean_dB"] = sum / count;
    state.counters["MB_per_photo"] = bytes / count / 1e6;
    state.counters["chosen"] = quality == StoredJpegQuality ? 1 : 0;
}

BENCHMARK(HundredPhotos)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(QualityChoice)
    ->Arg(85)
    ->Arg(90)
    ->Arg(92)
    ->Arg(95)
    ->Arg(97)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (const std::optional<int> code = zanto::ServePictureDecodeIfAsked(argc, argv))
        return *code;
    return zanto::bench::RunFileBenchmarks(argc, argv, Work());
}
