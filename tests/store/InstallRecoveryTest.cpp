// An install survives a crash and a full disk: killed at any step, the next start leaves the target
// the old saver or the new one, whole, with nothing else behind; a disk that fills half-way is put
// back without needing room; a target folder reached through a link is refused; the start removes
// what writes cut short left in the wizard's own folders.
#include "CopyFixture.h"
#include "InstallJournal.h"
#include "SaverStore.h"
#include "SequenceFile.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <map>

namespace zanto::test {
namespace {

// A saver project with its engine, settings, a sequence of three pictures and a picture it does not use.
void MakeProject(const QString &project, const QByteArray &version) {
    WriteBytes(project + "ZANTO.SCR", "engine " + version);
    WriteBytes(project + "ZANTO.INI", "settings " + version);
    const QStringList pictures = {"robin.BMP", "lark.BMP", "wren.BMP"};
    for (const QString &picture : pictures)
        WriteBytes(project + "ZANTO/" + picture, version + " " + picture.toUtf8() + QByteArray(3000, 'x'));
    WriteBytes(project + "ZANTO/unused.BMP", "unused");
    CreateSequenceFile(project + "ZANTO/ZANTO.SEQ");
    AddSequence(project + "ZANTO/ZANTO.SEQ", {"Birds"}, "bad name");
    SaveSequence(project + "ZANTO/ZANTO.SEQ", "Birds", pictures, Method::Spin, Speed::Slow);
}

// ---- Killed at every step

struct CrashCase {
    const char *label;
    bool overAnOldSaver; // else into a folder that does not exist yet
};

void PrintTo(const CrashCase &c, std::ostream *os) {
    *os << c.label;
}

class KilledInstall : public ::testing::TestWithParam<CrashCase> {};

TEST_P(KilledInstall, LeavesTheOldSaverOrTheNewOneWholeAfterTheNextStart) {
    const CrashCase &c = GetParam();
    TempFolder work;
    const QString project = work / "project/";
    MakeProject(project, "new");
    const QString registerFolder = work / "installs/";
    const QString target = work / "target/";
    const QString outside = work / "outside.txt";
    WriteBytes(outside, "precious");
    auto lay = [&] {
        QDir(target).removeRecursively();
        if (!c.overAnOldSaver)
            return;
        WriteBytes(target + "ZANTO.SCR", "engine old");
        WriteBytes(target + "ZANTO.INI", "settings old");
        WriteBytes(target + "ZANTO/ZANTO.SEQ", "sequence old");
        WriteBytes(target + "ZANTO/robin.BMP", "robin old");
        WriteBytes(target + "ZANTO/old.BMP", "a picture of the old saver only");
        ASSERT_TRUE(QFile::link(outside, target + "ZANTO/lark.BMP"));
    };
    auto install = [&](int crashAt) {
        lay();
        QProcess driver;
        driver.start(INSTALL_CRASH_DRIVER, {project, target, registerFolder, QString::number(crashAt)});
        EXPECT_TRUE(driver.waitForFinished(60'000));
        return driver.exitCode();
    };
    // What a completed install leaves, to compare with.
    ASSERT_EQ(install(0), 0);
    const auto newSaver = Tree(target);
    ASSERT_EQ(newSaver.count("ZANTO/robin.BMP"), 1u);
    ASSERT_EQ(newSaver.count("ZANTO/unused.BMP"), 0u);
    lay();
    const auto oldSaver = Tree(target);

    int crashes = 0, old = 0, completed = 0;
    for (int step = 1; step < 2000; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        const int code = install(step);
        if (code == 0)
            break; // the install ran to its end before this step
        ASSERT_EQ(code, 3);
        ++crashes;

        // The next start.
        EXPECT_EQ(RecoverInterruptedInstalls(registerFolder, {}), QStringList{});

        const auto after = Tree(target);
        old += after == oldSaver;
        completed += after == newSaver;
        QStringList names;
        for (const auto &[name, content] : after)
            names << name + "=" + QString::fromUtf8(content.left(16));
        ASSERT_TRUE(after == oldSaver || after == newSaver) << names.join(", ").toStdString();
        ASSERT_EQ(QDir(registerFolder).entryList(QDir::Files | QDir::Hidden), QStringList{});
        ASSERT_EQ(ReadBytes(outside), "precious");
    }
    EXPECT_GT(crashes, 20);
    EXPECT_GT(old, 0);
    EXPECT_GT(completed, 0) << "a crash after the commit leaves the new saver";
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledInstall,
                         ::testing::Values(CrashCase{"over an old saver", true},
                                           CrashCase{"into a new folder", false}));

// ---- The disk fills half-way

class Transaction : public CopyFixture {
protected:
    Transaction() {
        disks.AddDrive(drive, DriveType::Fixed, std::int64_t{1} << 30);
        MakeProject(source, "new");
    }

    // The two steps of an install into `target`, in one transaction.
    void Install(CopyTransaction &install) {
        if (engine.CopyFiles(source, target, "ZANTO.SCR;ZANTO.INI", install) == CopyOutcome::Completed &&
            engine.CopyFiles(source + "ZANTO/", target + "ZANTO/", "*.BMP;ZANTO.SEQ", install) ==
                CopyOutcome::Completed)
            install.Commit();
    }

    const QString drive = work / "D/";
    const QString target = drive + "Saver/";
};

TEST_F(Transaction, ADiskThatFillsHalfWayIsPutBackWithoutNeedingRoomAndTheOldSaverStaysWhole) {
    WriteBytes(target + "ZANTO.SCR", "engine old");
    WriteBytes(target + "ZANTO.INI", "settings old");
    WriteBytes(target + "ZANTO/robin.BMP", QByteArray(5000, 'r'));
    WriteBytes(target + "ZANTO/lark.BMP", QByteArray(5000, 'l'));
    const auto before = Tree(target);
    // From the third picture on, the disk has no room for a single byte: every write, copy, link or
    // folder fails as the system fails them then; renames and deletions still work, as they do.
    std::atomic<bool> full{false};
    ScopedFileFault fault([&](FileOp op, const QString &path) {
        if (op == FileOp::WriteChunk && path == target + "ZANTO/wren.BMP")
            full = true;
        const bool needsRoom = op == FileOp::WriteChunk || op == FileOp::Copy || op == FileOp::WriteFile ||
                               op == FileOp::Link || op == FileOp::MakeFolder;
        if (full && needsRoom)
            errno = ENOSPC;
        return full && needsRoom;
    });

    CopyTransaction install(work / "installs/");
    EXPECT_EQ(ErrorOf([&] { Install(install); }).section('\n', 0, 0), "CopyFailed wren.BMP");

    EXPECT_EQ(Tree(target), before);
    EXPECT_EQ(LeftBehind(), QStringList{});
}

// ---- A target folder below the first one that is a link

struct LinkCase {
    const char *label;
    const char *linkedFolder; // below the target
    bool dangling;
};

void PrintTo(const LinkCase &c, std::ostream *os) {
    *os << c.label;
}

class LinkedFolder : public Transaction, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkedFolder, IsRefusedByNameAndNothingIsWrittenThroughIt) {
    const LinkCase &c = GetParam();
    const QString elsewhere = work / "elsewhere";
    WriteBytes(elsewhere + "/robin.BMP", "precious");
    WriteBytes(target + "ZANTO.INI", "settings old");
    const QString link = target + QString::fromLatin1(c.linkedFolder);
    MakeFolder(QFileInfo(link).path());
    ASSERT_TRUE(QFile::link(c.dangling ? work / "nothing" : elsewhere, link));
    const auto before = Tree(target);

    CopyTransaction install(work / "installs/");
    EXPECT_EQ(ErrorOf([&] { Install(install); }), "Linked folder " + link);

    EXPECT_EQ(Tree(target), before);
    EXPECT_EQ(Tree(elsewhere + "/"), (std::map<QString, QByteArray>{{"robin.BMP", "precious"}}));
    EXPECT_FALSE(QFileInfo::exists(work / "nothing"));
    EXPECT_EQ(LeftBehind(), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkedFolder,
                         ::testing::Values(LinkCase{"the picture folder", "ZANTO", false},
                                           LinkCase{"a dangling picture folder", "ZANTO", true}));

// ---- The journal

// A record that a crash cut short names nothing, so the file it was about to name is left alone.
TEST(InstallJournal, ALineThatACrashCutShortNamesNothing) {
    TempFolder root;
    WriteBytes(root / "new.bmp", "written by the install");
    WriteBytes(root / "old.bmp", "the user's");
    InstallJournal journal;
    ASSERT_TRUE(journal.Begin(root.Path(), QString()));
    journal.NoteFile(root / "new.bmp", QString());
    ASSERT_TRUE(journal.Write());
    ASSERT_TRUE(AppendToFile(journal.Folder() + "journal", "F old.bmp "));

    EXPECT_EQ(RecoverInstallsIn(root.Path()), QStringList{});

    EXPECT_EQ(Tree(root.Path()), (std::map<QString, QByteArray>{{"old.bmp", "the user's"}}));
}

// ---- The start after a crash

TEST(CleanUpAfterCrash, PutsBackAnInstallAndRemovesLeftTemporariesOfTheWizardsOwnFiles) {
    TempFolder work;
    const QString root = work / "root/";
    const QString winDir = work / "Windows/";
    // An install into the Windows folder that died after it had replaced the engine.
    WriteBytes(winDir + "ZANTO.SCR", "engine old");
    {
        InstallJournal journal;
        ASSERT_TRUE(journal.Begin(winDir, QString()));
        const QString saved = journal.SavePath(1, "ZANTO.SCR");
        journal.NoteFile(winDir + "ZANTO.SCR", saved);
        journal.NoteFile(winDir + "ZANTO.INI", QString());
        ASSERT_TRUE(journal.Write());
        bool moved = false;
        ASSERT_TRUE(KeepEntryAs(winDir + "ZANTO.SCR", saved, moved));
        // As every write does, beside and renamed over: the kept name keeps the old file.
        ASSERT_TRUE(WriteFileAtomically(winDir + "ZANTO.SCR", "engine new"));
        ASSERT_TRUE(WriteFileAtomically(winDir + "ZANTO.INI", "settings new"));
        WriteBytes(winDir + ".ZANTO.INI.tmp0123abcd", "half");
    } // the journal object goes as a crash would take it: nothing put back
    // Saves cut short in a project, its pictures, the registry's folder; a file of someone else's.
    const QStringList left = {root + "Birds/.ZANTO.INI.tmp00aa11bb",
                              root + "Birds/ZANTO/.ZANTO.SEQ.tmpzz00zz00",
                              work / "config/.registry.ini.tmp12345678"};
    for (const QString &file : left)
        WriteBytes(file, "half");
    WriteBytes(root + "Birds/ZANTO.INI", "settings");
    WriteBytes(work / "config/.other.tmp12345678", "not ours to remove");

    CleanUpAfterCrash(root, winDir, work / "installs/", {work / "config/registry.ini"});

    EXPECT_EQ(Tree(winDir), (std::map<QString, QByteArray>{{"ZANTO.SCR", "engine old"}}));
    for (const QString &file : left)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(work / "config/.other.tmp12345678"));
    EXPECT_EQ(ReadBytes(root + "Birds/ZANTO.INI"), "settings");
}

} // namespace
} // namespace zanto::test
