// Runs an install as the install page does (the engine and settings into a target folder, then the
// pictures and the sequence file into its picture folder, one transaction) and dies at once, as a
// kill -9 would, at the how-manieth call of the file seam it is told: no destructor runs, nothing is
// put back. Used by the tests of what the next start does after such a crash.
//
//   InstallCrashDriver <project folder> <target folder> <register folder> <crash at>
//
// Exit codes: 0 the install completed (the crash point lay beyond it), 1 it did not complete,
// 3 it died at the crash point, 2 wrong arguments.
#include "CopyEngine.h"
#include "Drives.h"
#include "FileSystem.h"

#include <QString>
#include <atomic>
#include <unistd.h>

namespace {

using namespace zanto;

constexpr int Crashed = 3;

// Every folder is on one large fixed drive.
class OneFixedDrive : public DriveTable {
public:
    QString DriveRoot(const QString &) override { return QStringLiteral("/"); }
    DriveType TypeOf(const QString &) override { return DriveType::Fixed; }
    std::int64_t FreeBytes(const QString &) override { return std::int64_t{1} << 40; }
    std::int64_t TotalBytes(const QString &) override { return std::int64_t{1} << 40; }
};

// Shows nothing and asks nothing: no box is expected, and one would end the install.
class Unattended : public CopyObserver {
public:
    void ShowActivity(const QString &) override {}
    void ShowFileName(const QString &) override {}
    void ShowProgress(std::int64_t, std::int64_t) override {}
    void BringToFront() override {}
    BoxButton Ask(CopyBox, const BoxRequest &) override { return BoxNo; }
    void ProcessMessages() override {}
};

} // namespace

int main(int argc, char **argv) {
    if (argc != 5)
        return 2;
    const QString project = WithTrailingSeparator(QString::fromLocal8Bit(argv[1]));
    const QString target = WithTrailingSeparator(QString::fromLocal8Bit(argv[2]));
    const QString registerFolder = QString::fromLocal8Bit(argv[3]);
    const long crashAt = std::atol(argv[4]);
    static std::atomic<long> calls{0};
    SetFileFaultHook([crashAt](FileOp, const QString &) {
        if (++calls == crashAt)
            ::_exit(Crashed); // on whichever thread asks: the whole process goes, at once
        return false;
    });
    Unattended observer;
    OneFixedDrive drives;
    CopyEngine engine(observer, drives, CopyTexts{});
    try {
        CopyTransaction install(registerFolder);
        if (engine.CopyFiles(project, target, QStringLiteral("ZANTO.SCR;ZANTO.INI"), install) !=
                CopyOutcome::Completed ||
            engine.CopyFiles(project + QStringLiteral("ZANTO/"), target + QStringLiteral("ZANTO/"),
                             QStringLiteral("*.BMP;ZANTO.SEQ"), install) != CopyOutcome::Completed)
            return 1;
        install.Commit();
    } catch (...) {
        return 1;
    }
    return 0;
}
