// Picture bombs (a few hundred bytes declaring hundreds of megapixels or gigabytes of metadata, the
// HEIC grids whose "ispe" lies, the icon file that wraps a PNG bomb) refused by the wizard's pick and
// preview, each decoded in a child process, and by the engine's decoder: the time each refusal
// takes, the memory it adds to the wizard's own process (goal: at most 50 MB) and the largest a
// decoding child grew beyond a child that decodes a small photo (goal: at most 200 MB). StopDecode
// gives the time from a stop to the end of a decoding under way in a child (goal: at most 100 ms).
#include "HeicFixture.h"
#include "PictureBombs.h"
#include "PictureChild.h"
#include "PictureConversion.h"
#include "PictureDecoder.h"
#include "PictureFiles.h"
#include "ProcessStatus.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace zanto;

namespace {

enum Reader { Pick, Preview, Engine };

QTemporaryDir &Work() {
    static QTemporaryDir folder;
    return folder;
}

QString Written(const QString &name, const QByteArray &bytes) {
    const QString path = Work().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// The largest resident size any child of this process has reached, in kilobytes: those that ended
// and those that wait for the next decoding.
long ChildPeakKb() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    long peak = usage.ru_maxrss;
    const QString parent = QStringLiteral("PPid:\t%1").arg(::getpid());
    for (const QString &process : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile status(QStringLiteral("/proc/%1/status").arg(process));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromLatin1(status.readAll()).split(QLatin1Char('\n'));
        if (!lines.contains(parent))
            continue;
        for (const QString &line : lines) {
            if (line.startsWith(QStringLiteral("VmHWM:")))
                peak = std::max(peak, line.mid(6).trimmed().split(QLatin1Char(' ')).value(0).toLong());
        }
    }
    return peak;
}

QByteArray Encoded(const QImage &image, const char *format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// What a child decoding a small photo holds: the start every child's memory is counted from.
long ChildBaseKb() {
    static const long base = [] {
        QImage photo(640, 480, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        ReadPicturePreviewApart(Written(QStringLiteral("small.jpg"), Encoded(photo, "jpeg")), {212, 172},
                                DecodeStop());
        return ChildPeakKb();
    }();
    return base;
}

std::vector<test::PictureBomb> Bombs() {
    std::vector<test::PictureBomb> bombs = test::PictureBombs();
    const std::vector<test::PictureBomb> icons = test::IconBombs();
    bombs.insert(bombs.end(), icons.begin(), icons.end());
    QImage grid(60, 60, QImage::Format_RGB32);
    grid.fill(Qt::blue);
    const QByteArray heic = test::EncodedHeic(grid);
    if (!heic.isEmpty()) {
        const std::vector<test::PictureBomb> grids = test::HeicGridBombs(heic);
        bombs.insert(bombs.end(), grids.begin(), grids.end());
    }
    return bombs;
}

void RefuseBomb(benchmark::State &state, const test::PictureBomb &bomb, Reader reader) {
    const QString path = Written(bomb.name, bomb.bytes);
    const QString target = Work().filePath(QStringLiteral("picked/"));
    QDir().mkpath(target);
    if (path.isEmpty() || ChildBaseKb() <= 0) {
        state.SkipWithError("cannot write the bomb");
        return;
    }
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5" << std::flush; // the peak starts again from here
    }
    const long baseKb = StatusKb("VmRSS:");
    bool refused = true;
    for (auto _ : state) {
        switch (reader) {
        case Pick:
            refused = refused && !CopyPicturesInto(target, {path}).front().InPictureFolder();
            break;
        case Preview:
            refused = refused && ReadPicturePreviewApart(path, {212, 172}, DecodeStop()).image.isNull();
            break;
        case Engine:
            refused = refused && DecodeFittedPicture(path, {3840, 2160}).isNull();
            break;
        }
    }
    state.counters["wizard_peak_over_start_MB"] = double(StatusKb("VmHWM:") - baseKb) / 1024.0;
    state.counters["child_peak_over_start_MB"] = double(ChildPeakKb() - ChildBaseKb()) / 1024.0;
    state.counters["child_base_MB"] = double(ChildBaseKb()) / 1024.0;
    state.counters["file_bytes"] = double(bomb.bytes.size());
    if (!refused)
        state.SkipWithError("the bomb was decoded");
}

// A photo within the budget that takes a child a second or more: a progressive JPEG of 5600 x 5600
// pixels of noise, which its decoder holds whole.
QString SlowPhoto() {
    static const QString path = [] {
        QImage noise(5600, 5600, QImage::Format_RGB32);
        quint32 seed = 1;
        for (int y = 0; y < noise.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                line[x] = seed >> 8;
            }
        }
        return Written(QStringLiteral("slow.jpg"), Encoded(noise, "jpeg", true));
    }();
    return path;
}

// Stops a decoding a while after it started and times how long it takes to end after the stop.
void StopDecode(benchmark::State &state, Reader reader) {
    const QString photo = SlowPhoto();
    double worstMs = 0;
    for (auto _ : state) {
        DecodeStop stop;
        std::future<bool> decoding = std::async(std::launch::async, [&] {
            if (reader == Preview)
                return ReadPicturePreviewApart(photo, {212, 172}, stop).failure == DecodeFailure::Stopped;
            DecodeFailure failure = DecodeFailure::None;
            StorePictureApart(photo, PictureFormat::Jpeg, stop, &failure);
            return failure == DecodeFailure::Stopped;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto asked = std::chrono::steady_clock::now();
        stop.Stop();
        const bool stopped = decoding.get();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
        state.SetIterationTime(ms / 1000);
        worstMs = std::max(worstMs, ms);
        if (!stopped)
            state.SkipWithError("the decoding ended before the stop");
    }
    state.counters["worst_stop_ms"] = worstMs;
}

void RegisterBombs() {
    static const std::vector<test::PictureBomb> bombs = Bombs();
    const char *readers[] = {"Pick", "Preview", "Engine"};
    for (const test::PictureBomb &bomb : bombs) {
        for (int reader = Pick; reader <= Engine; ++reader) {
            const std::string name = std::string(readers[reader]) + "/" + bomb.name.toStdString();
            benchmark::RegisterBenchmark(name.c_str(), RefuseBomb, bomb, Reader(reader))
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
    }
    for (const Reader reader : {Pick, Preview}) {
        const std::string name = std::string("StopDecode/") + readers[reader];
        benchmark::RegisterBenchmark(name.c_str(), StopDecode, reader)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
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
