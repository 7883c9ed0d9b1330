// An install is one transaction: when its picture step does not complete, the files of both steps
// are put back exactly as they were, in the Windows folder and in a chosen folder, and no backup is
// left; a completed install leaves no backup either. Links at the target are replaced, never written
// through, and come back as links when the install is put back.
#include "InstallFixture.h"

#include <QDirIterator>
#include <QFile>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace zanto::test {
namespace {

enum class Way { Windows, Folder };
enum class Ending { Stop, Decline, Failure, Pipe, EndlessDevice };

struct EndingCase {
    const char *label;
    Way way;
    Ending ending;
    const char *error; // the error report shown; empty for none
};

void PrintTo(const EndingCase &c, std::ostream *os) {
    *os << c.label;
}

class InstallTransaction : public InstallPageTest {
protected:
    InstallTransaction() { WriteBytes(victim, "precious"); }

    // The folder an install of `way` writes to (its pictures go into "ZANTO/" below it).
    QString TargetOf(Way way) const { return way == Way::Windows ? WinDir() : chosen.Path(); }

    // An older saver installed in `folder`: engine, settings, sequence and pictures, one of them a
    // link to a file outside, one a link to nothing.
    void OldInstall(const QString &folder) {
        WriteBytes(folder + "ZANTO.SCR", "old engine");
        WriteBytes(folder + "ZANTO.INI", "old settings");
        WriteBytes(folder + "ZANTO/ZANTO.SEQ", "old sequence");
        WriteBytes(folder + "ZANTO/robin.bmp", "old robin");
        WriteBytes(folder + "ZANTO/old.bmp", "old picture");
        ASSERT_TRUE(QFile::link(victim, folder + "ZANTO/lark.bmp"));
        ASSERT_TRUE(QFile::link(outside / "created.txt", folder + "ZANTO/wren.bmp"));
    }
    // The saver Birds, whose pictures take the names of the old ones and one more; robin is large.
    void NewSaver() {
        MakeSaver(QStringLiteral("Birds"), {"lark.bmp", "new.bmp", "robin.bmp", "wren.bmp"});
        WriteBytes(Project("Birds") + "ZANTO.SCR", "new engine");
        WriteBytes(NewPictures() + "robin.bmp", QByteArray(100 * 1024, 'r'));
    }
    QString NewPictures() const { return PictureFolder(Root(), QStringLiteral("Birds")); }

    void RunInstall(Way way) {
        OpenInstall();
        if (way == Way::Windows)
            Click(Install(), "SpeedButtonWindows");
        else
            CopyTo(chosen.Path());
    }
    // Backup folders and temporary files in the target and its picture folder, notes in the register,
    // anything in the temporary folder.
    QStringList BackupsLeft(const QString &target) const {
        QStringList left =
            QDir(temp.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &folder : {target, target + "ZANTO/"})
            left << QDir(folder).entryList({".ZANTOWiz-backup-*", ".*.tmp*"},
                                           QDir::AllEntries | QDir::Hidden);
        return left + QDir(TFormCopyDir::InstallRegister()).entryList(QDir::Files | QDir::Hidden);
    }
    bool OutsideUntouched() const {
        return ReadBytes(victim) == "precious" && !QFileInfo::exists(outside / "created.txt");
    }

    TempFolder outside;
    TempFolder chosen;
    TempFolder temp;
    ScopedEnv tempEnv{"TMPDIR", QFile::encodeName(temp.Path())};
    const QString victim = outside / "victim.txt";
};

class UnfinishedInstall : public InstallTransaction, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(UnfinishedInstall, PutsBothStepsBackExactlyAndLeavesNoBackup) {
    const EndingCase &c = GetParam();
    const QString target = TargetOf(c.way);
    // Room for the first step, not for the pictures: only the decline asks.
    drives_.drives[target] = {DriveType::Fixed, Plenty, c.ending == Ending::Decline ? 60'000 : Plenty};
    OldInstall(target);
    NewSaver();
    const QString robin = NewPictures() + "robin.bmp";
    std::optional<StopDuringCopy> stop;
    std::optional<ScopedFileFault> fault;
    switch (c.ending) {
    case Ending::Stop:
        dialogs_.QueueAnswer(BoxYes);
        stop.emplace(CopyPage(), target + "ZANTO/robin.bmp");
        break;
    case Ending::Decline:
        dialogs_.QueueAnswer(BoxNo);
        break;
    case Ending::Failure:
        fault.emplace([target](FileOp op, const QString &path) {
            return op == FileOp::WriteChunk && path == target + "ZANTO/robin.bmp";
        });
        break;
    case Ending::Pipe:
        ASSERT_TRUE(QFile::remove(robin));
        ASSERT_EQ(::mkfifo(QFile::encodeName(robin).constData(), 0600), 0);
        break;
    case Ending::EndlessDevice:
        ASSERT_TRUE(QFile::remove(robin));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), robin));
        break;
    }
    const auto before = Tree(target);

    RunInstall(c.way);

    if (stop) {
        EXPECT_TRUE(stop->pressedWhileCopying);
    }
    EXPECT_EQ(Tree(target), before);
    EXPECT_EQ(ErrorTexts(), *c.error ? QStringList{c.error} : QStringList{});
    EXPECT_EQ(DoneBoxes(), 0);
    EXPECT_EQ(BackupsLeft(target), QStringList{});
    EXPECT_TRUE(OutsideUntouched());
    EXPECT_TRUE(SettingsUntouched());
    EXPECT_TRUE(Install().isVisible());
    EXPECT_FALSE(CopyPage().isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, UnfinishedInstall,
    ::testing::Values(EndingCase{"Windows, stopped", Way::Windows, Ending::Stop, "Copy stopped."},
                      EndingCase{"Windows, declined", Way::Windows, Ending::Decline, ""},
                      EndingCase{"Windows, failed", Way::Windows, Ending::Failure,
                                 "Could not copy robin.bmp."},
                      EndingCase{"Windows, a pipe", Way::Windows, Ending::Pipe, "Could not copy robin.bmp."},
                      EndingCase{"Windows, a link to an endless device", Way::Windows, Ending::EndlessDevice,
                                 "Could not copy robin.bmp."},
                      EndingCase{"folder, stopped", Way::Folder, Ending::Stop, "Copy stopped."},
                      EndingCase{"folder, declined", Way::Folder, Ending::Decline, ""},
                      EndingCase{"folder, failed", Way::Folder, Ending::Failure, "Could not copy robin.bmp."},
                      EndingCase{"folder, a pipe", Way::Folder, Ending::Pipe, "Could not copy robin.bmp."}));

TEST_F(InstallTransaction, ACompletedInstallReplacesLinksWithoutWritingThroughAndLeavesNoBackup) {
    NewSaver();
    for (const Way way : {Way::Windows, Way::Folder}) {
        const QString target = TargetOf(way);
        OldInstall(target);
        RunInstall(way);

        EXPECT_TRUE(ErrorTexts().isEmpty());
        EXPECT_EQ(ReadBytes(target + "ZANTO.SCR"), "new engine");
        EXPECT_EQ(ReadBytes(target + "ZANTO/robin.bmp"), QByteArray(100 * 1024, 'r'));
        for (const char *name : {"ZANTO/lark.bmp", "ZANTO/wren.bmp"}) {
            EXPECT_FALSE(QFileInfo(target + name).isSymLink()) << name;
            EXPECT_EQ(ReadBytes(target + name), ReadBytes(NewPictures() + QString::fromLatin1(name).mid(6)));
        }
        EXPECT_EQ(ReadBytes(target + "ZANTO/old.bmp"), "old picture") << "pictures of the old saver stay";
        EXPECT_EQ(BackupsLeft(target), QStringList{});
        EXPECT_TRUE(OutsideUntouched());
    }
    EXPECT_EQ(DoneBoxes(), 2);
}

// A picture folder that is a link to elsewhere is never written into: the install names it, and
// the engine and settings it had copied go back.
TEST_F(InstallTransaction, APictureFolderThatIsALinkIsRefusedAndNothingIsWrittenThroughIt) {
    NewSaver();
    WriteBytes(outside / "robin.bmp", "precious robin");
    for (const Way way : {Way::Windows, Way::Folder}) {
        const QString target = TargetOf(way);
        WriteBytes(target + "ZANTO.SCR", "old engine");
        ASSERT_TRUE(QFile::link(outside.Path().chopped(1), target + "ZANTO"));
        const auto before = Tree(target);
        const auto outsideBefore = Tree(outside.Path());

        RunInstall(way);

        EXPECT_EQ(ErrorTexts().value(0), "Linked folder " + target + "ZANTO.");
        EXPECT_EQ(Tree(target), before);
        EXPECT_EQ(Tree(outside.Path()), outsideBefore);
        EXPECT_EQ(BackupsLeft(target), QStringList{});
        ASSERT_TRUE(QFile::remove(target + "ZANTO"));
        dialogs_.boxes.clear();
    }
    EXPECT_EQ(DoneBoxes(), 0);
}

} // namespace
} // namespace zanto::test
