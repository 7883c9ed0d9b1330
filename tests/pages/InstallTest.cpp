// The install, copy and target folder pages on a simulated Windows folder and simulated drives.
#include "InstallFixture.h"

#include "Dialogs.h"
#include "XScreenSaverSettings.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QStorageInfo>
#include <QTest>
#include <mutex>

namespace zanto::test {
namespace {

// The projects are made out of order and in mixed case, and the expected order is taken from
// ListSaverProjects, so the page and the store cannot drift apart. A folder without a settings
// file is still listed, with an empty comment.
TEST_F(InstallPageTest, ListsProjectsInStoreOrderWithTheCommentOfEach) {
    for (const char *name : {"delta", "Bravo", "alpha"})
        MakeProject(QString::fromLatin1(name), QStringLiteral("comment of ") + QString::fromLatin1(name));
    MakeFolder(Root() + QStringLiteral("echo")); // no settings file
    // The comment comes from the project's folder whatever the current folder is.
    const QString before = QDir::currentPath();
    TempFolder elsewhere;
    // With the current folder moved away, a comment looked up by a relative path would come back
    // empty. It is moved back before the first check.
    QDir::setCurrent(elsewhere.Path());
    OpenInstall();
    QDir::setCurrent(before);

    QStringList listed;
    for (int i = 0; i < List().count(); ++i)
        listed.append(List().itemText(i));
    EXPECT_EQ(listed, ListSaverProjects(Root()));
    EXPECT_TRUE(Install().isVisible());
    EXPECT_FALSE(wizard_->FormStarting->isVisible());
    // Opening the page already chooses the first entry and fills in its comment, with no selection
    // by the test.
    EXPECT_EQ(TextOf(Install(), "EditComment"), "comment of " + listed.front());
    QDir::setCurrent(elsewhere.Path());
    Choose(QStringLiteral("echo"));
    EXPECT_EQ(TextOf(Install(), "EditComment"), QString());
    Choose(QStringLiteral("Bravo"));
    EXPECT_EQ(TextOf(Install(), "EditComment"), QStringLiteral("comment of Bravo"));
    QDir::setCurrent(before);

    Click(Install(), "SpeedButtonExit");
    EXPECT_FALSE(Install().isVisible());
    EXPECT_TRUE(wizard_->FormStarting->isVisible());
}

// With an empty list both buttons return early: the target folder page does not open and no box
// appears.
TEST_F(InstallPageTest, NoProjectMeansButtonsDoNothing) {
    OpenInstall();
    Click(Install(), "SpeedButtonWindows");
    Click(Install(), "SpeedButtonDisk");
    EXPECT_TRUE(Install().isVisible());
    EXPECT_FALSE(Target().isVisible());
    EXPECT_TRUE(dialogs_.boxes.empty());
}

// The extensions are mixed in case on purpose: the choice of pictures has to match them without
// regard to case and keep the names as written. Each crow file has a kind that is also used, so it
// can be left out only because no sequence names it.
TEST_F(InstallPageTest, InstallWithoutActivationCopiesTheFilesAndLeavesTheSettingsAlone) {
    // Pictures of every kind the wizard keeps; of each, one that no sequence uses.
    MakeSaver(QStringLiteral("Birds"),
              {QStringLiteral("robin.bmp"), QStringLiteral("owl.JPG"), QStringLiteral("jay.jpeg"),
               QStringLiteral("wren.Jpe"), QStringLiteral("tit.PNG")},
              {QStringLiteral("crow.bmp"), QStringLiteral("crow.JPG"), QStringLiteral("crow.jpeg"),
               QStringLiteral("crow.jpe"), QStringLiteral("crow.png")});
    OpenInstall();
    Click(Install(), "SpeedButtonWindows");

    // The content carries the project's name, so a file taken from another project would not
    // match.
    EXPECT_EQ(ReadBytes(WinDir() + "ZANTO.SCR"), "engine of Birds");
    EXPECT_EQ(ReadBytes(WinDir() + "ZANTO.INI"), ReadBytes(Project("Birds") + "ZANTO.INI"));
    EXPECT_EQ(ReadBytes(WinDir() + "ZANTO/ZANTO.SEQ"), ReadBytes(SequenceFileIn(Project("Birds"))));
    // QDir::Name sorts by character code here, which puts the capital Z of ZANTO.SEQ before the
    // lower-case picture names.
    EXPECT_EQ(QDir(WinDir() + "ZANTO").entryList(QDir::Files, QDir::Name),
              QStringList({"ZANTO.SEQ", "jay.jpeg", "owl.JPG", "robin.bmp", "tit.PNG", "wren.Jpe"}))
        << "only the pictures a sequence uses";
    EXPECT_EQ(ReadBytes(WinDir() + "ZANTO/robin.bmp"), "bitmap robin.bmp of Birds");
    EXPECT_EQ(ReadBytes(WinDir() + "ZANTO/owl.JPG"), "bitmap owl.JPG of Birds");
    EXPECT_EQ(DoneBoxes(), 1);
    EXPECT_TRUE(ErrorTexts().isEmpty());
    // Neither the system settings nor the registry file may even be created when activation is
    // off.
    EXPECT_TRUE(SettingsUntouched());
    EXPECT_TRUE(Install().isVisible());
    EXPECT_FALSE(CopyPage().isVisible());
    // The bar is read after the page was hidden: a completed install leaves it full.
    EXPECT_EQ(Find<QProgressBar>(CopyPage(), "ProgressBarFull")->value(),
              Find<QProgressBar>(CopyPage(), "ProgressBarFull")->maximum());
}

// Both savers install under the same engine, settings and sequence file names, so the second
// overwrites those of the first. Pictures keep their own names, so robin.bmp of the first remains
// next to tom.bmp.
TEST_F(InstallPageTest, InstallWithActivationMakesItTheScreenSaverAndASecondReplacesTheFirst) {
    Globals().ActualizeOnInstall = true;
    MakeSaver(QStringLiteral("Birds"), {QStringLiteral("robin.bmp"), QStringLiteral("owl.bmp")});
    MakeSaver(QStringLiteral("Cats"), {QStringLiteral("tom.bmp")});
    OpenInstall();
    Choose(QStringLiteral("Birds"));
    Click(Install(), "SpeedButtonWindows");
    EXPECT_EQ(ProfileFile(SystemIniFile(WinDir())).ReadString("boot", "SCRNSAVE.EXE", {}),
              WinDir() + "ZANTO.SCR");
    EXPECT_EQ(ProfileFile(RegistryFile()).ReadString("Control Panel\\desktop", "ScreenSaveActive", {}), "1");

    Choose(QStringLiteral("Cats"));
    Click(Install(), "SpeedButtonWindows");
    EXPECT_EQ(ReadBytes(WinDir() + "ZANTO.SCR"), "engine of Cats");
    EXPECT_EQ(ReadBytes(WinDir() + "ZANTO.INI"), ReadBytes(Project("Cats") + "ZANTO.INI"));
    EXPECT_EQ(ReadBytes(WinDir() + "ZANTO/ZANTO.SEQ"), ReadBytes(SequenceFileIn(Project("Cats"))));
    EXPECT_EQ(ReadBytes(WinDir() + "ZANTO/tom.bmp"), "bitmap tom.bmp of Cats");
    EXPECT_EQ(ReadBytes(WinDir() + "ZANTO/robin.bmp"), "bitmap robin.bmp of Birds")
        << "the first's bitmaps stay";
    // The boxes are not cleared between the installs, so the two notices add up.
    EXPECT_EQ(DoneBoxes(), 2);
    EXPECT_TRUE(ErrorTexts().isEmpty());
}

// Runs three installs on one page while the daemon's settings file is first absent, then readable,
// then damaged. The boxes pile up over all three: the Done count goes 0, 1 and stays 1.
TEST_F(InstallPageTest, ActivationRegistersWithTheSaverDaemonOnlyWhenItsFileIsThereAndReadable) {
    Globals().ActualizeOnInstall = true;
    MakeSaver(QStringLiteral("Birds"), {QStringLiteral("robin.bmp")});
    const QString daemon = Globals().SaverHosts.settingsFile;
    // The test writes to this path further down, so it first makes sure that the path lies in its
    // temporary folder and not in the home of the person running it.
    ASSERT_TRUE(daemon.startsWith(userData_.Path())) << "the test's own home folder";
    // No screen saver host on this desktop: installed, and the notice says how to make it show.
    Globals().SaverHosts = {daemon, {}, {}};
    OpenInstall();
    Click(Install(), "SpeedButtonWindows");
    // The install must not create the daemon's file. Its absence is what leads to the notice in
    // place of Done.
    EXPECT_FALSE(QFileInfo::exists(daemon));
    EXPECT_EQ(DoneBoxes(), 0);
    ASSERT_FALSE(dialogs_.boxes.empty());
    EXPECT_EQ(dialogs_.boxes.back().text, QStringLiteral("No host"));
    EXPECT_TRUE(ErrorTexts().isEmpty());
    EXPECT_EQ(ReadBytes(WinDir() + "ZANTO/robin.bmp"), "bitmap robin.bmp of Birds");

    // Two kinds of backslash meet here. In the file, a backslash followed by the letter n ends a
    // program entry, while a backslash at the end of a line continues the value on the next one.
    WriteBytes(daemon, "mode: random\nselected: -1\nprograms: \\\n  maze --root \\n\\\n\n");
    Click(Install(), "SpeedButtonWindows");
    const QByteArray registered = ReadBytes(daemon);
    EXPECT_TRUE(registered.contains(DaemonCommandFor(WinDir() + "ZANTO.SCR"))) << registered.toStdString();
    // Registering switches the mode from random to one and selects the new entry. xscreensaver
    // counts its programs from 0, so with maze at 0 the added saver is number 1.
    EXPECT_TRUE(registered.startsWith("mode: one\nselected: 1\n")) << registered.toStdString();
    EXPECT_EQ(DoneBoxes(), 1);

    // A file it cannot read stays as it was; the error ends the install before the Done notice.
    const QByteArray unreadable = "programs: \\\n  maze --root \\n\\"; // continued past its end
    WriteBytes(daemon, unreadable);
    Click(Install(), "SpeedButtonWindows");
    EXPECT_EQ(ReadBytes(daemon), unreadable);
    EXPECT_EQ(ErrorTexts(), QStringList{"Not registered in " + daemon + "."});
    EXPECT_EQ(DoneBoxes(), 1);
    // The failed registration does not take back the system settings, which still name the
    // installed engine.
    EXPECT_EQ(ProfileFile(SystemIniFile(WinDir())).ReadString("boot", "SCRNSAVE.EXE", {}),
              WinDir() + "ZANTO.SCR");
    EXPECT_TRUE(Install().isVisible());
    EXPECT_FALSE(CopyPage().isVisible());
}

// An install copies in two steps: the engine and settings first, then the ZANTO folder. The stop
// comes in the first, so its files are rolled back, the second is not started, and neither
// activation nor the Done notice follows.
TEST_F(InstallPageTest, AStoppedFirstStepRunsNothingFurther) {
    Globals().ActualizeOnInstall = true;
    MakeSaver(QStringLiteral("Birds"), {QStringLiteral("robin.bmp")});
    WriteBytes(Project("Birds") + "ZANTO.SCR", QByteArray(256 * 1024, 'e'));
    // An engine already in place shows the difference between restoring the old file and merely
    // deleting the new one.
    WriteBytes(WinDir() + "ZANTO.SCR", "old engine");
    OpenInstall();
    // The click below does not return before the install has ended, so the answer and the stop
    // helper must both be ready beforehand.
    dialogs_.QueueAnswer(BoxYes); // stop copying? Yes
    StopDuringCopy stop(CopyPage(), WinDir() + "ZANTO.SCR");
    Click(Install(), "SpeedButtonWindows");

    // True when the stop was pressed while the worker was still waiting inside the file. If the
    // page handled no messages during the copy, the worker would give up after 20 seconds and this
    // would stay false.
    EXPECT_TRUE(stop.pressedWhileCopying);
    EXPECT_EQ(ErrorTexts(), QStringList({"Copy stopped."}));
    EXPECT_EQ(ReadBytes(WinDir() + "ZANTO.SCR"), "old engine") << "rolled back";
    EXPECT_FALSE(QFileInfo::exists(WinDir() + "ZANTO.INI"));
    EXPECT_FALSE(QFileInfo::exists(WinDir() + "ZANTO")) << "the second step did not run";
    EXPECT_EQ(DoneBoxes(), 0);
    EXPECT_TRUE(SettingsUntouched());
    EXPECT_TRUE(Install().isVisible());
    EXPECT_FALSE(CopyPage().isVisible());
}

// Activation is switched on, yet a copy to a folder must leave the settings alone. The written
// paths are recorded as text, because reading the files back would not reveal a doubled separator.
TEST_F(InstallPageTest, CopyToAFolderWritesNoActivationAndADriveRootGetsSingleSeparators) {
    Globals().ActualizeOnInstall = true;
    MakeSaver(QStringLiteral("Birds"), {QStringLiteral("robin.bmp"), QStringLiteral("owl.jpg")},
              {QStringLiteral("crow.png")});
    TempFolder drive;
    drives_.drives[drive.Path()] = {DriveType::Fixed, Plenty, Plenty};
    std::mutex lock;
    QStringList written;
    // The hook is called from the copying thread while the list belongs to the test, hence the
    // lock. It sees one call per chunk, so a path is added once, and returning false lets the
    // write go ahead.
    ScopedFileFault record([&](FileOp op, const QString &path) {
        if (op == FileOp::WriteChunk) {
            const std::lock_guard<std::mutex> hold(lock);
            if (!written.contains(path))
                written.append(path);
        }
        return false;
    });
    OpenInstall();
    CopyTo(drive.Path()); // a drive's root keeps its final separator

    // Sorted because the order of copying is not under test. The dot sorts before the slash, so
    // the two files beside the ZANTO folder come first.
    written.sort();
    EXPECT_EQ(written, QStringList({drive / "ZANTO.INI", drive / "ZANTO.SCR", drive / "ZANTO/ZANTO.SEQ",
                                    drive / "ZANTO/owl.jpg", drive / "ZANTO/robin.bmp"}));
    EXPECT_EQ(ReadBytes(drive / "ZANTO/robin.bmp"), "bitmap robin.bmp of Birds");
    EXPECT_EQ(DoneBoxes(), 1);
    EXPECT_TRUE(SettingsUntouched());
    EXPECT_TRUE(Install().isVisible());
    EXPECT_FALSE(CopyPage().isVisible());
    EXPECT_FALSE(Target().isVisible());
}

TEST_F(InstallPageTest, LeavingTheTargetPageWithExitCopiesNothing) {
    MakeSaver(QStringLiteral("Birds"), {QStringLiteral("robin.bmp")});
    TempFolder drive;
    OpenInstall();
    // The exit is pressed from a timer, because the click on the next line does not return while
    // the target folder page is open.
    WhenTargetShown([&](TFormDirSelect &target) { Click(target, "SpeedButtonExit"); });
    Click(Install(), "SpeedButtonDisk");

    EXPECT_FALSE(Target().Accepted);
    EXPECT_FALSE(Target().isVisible());
    EXPECT_FALSE(CopyPage().isVisible());
    EXPECT_TRUE(Install().isVisible());
    EXPECT_TRUE(dialogs_.boxes.empty());
    EXPECT_TRUE(QDir(drive.Path()).isEmpty());
}

TEST_F(InstallPageTest, ACdRomTargetShowsTheErrorAfterThePagesAreBack) {
    MakeSaver(QStringLiteral("Birds"), {QStringLiteral("robin.bmp")});
    TempFolder cd;
    // The drive also has no free bytes, yet the error shown is the read-only one.
    drives_.drives[cd.Path()] = {DriveType::CdRom, Plenty, 0};
    OpenInstall();
    // The saver folder does not exist yet, so its drive has to be found from the path above it.
    CopyTo(cd / "saver");

    EXPECT_EQ(ErrorTexts(), QStringList({"Read only."}));
    EXPECT_EQ(DoneBoxes(), 0);
    EXPECT_FALSE(QFileInfo::exists(cd / "saver/ZANTO.SCR"));
    EXPECT_TRUE(Install().isVisible());
    EXPECT_FALSE(CopyPage().isVisible());
}

// The copy page alone: its labels and bar follow the engine; it never closes on request.
TEST_F(InstallPageTest, CopyPageShowsProgressAndCompletes) {
    TempFolder source, target;
    WriteBytes(source / "a.dat", QByteArray(1000, 'a'));
    WriteBytes(source / "b.dat", QByteArray(3000, 'b'));
    CopyPage().ShowPage();
    EXPECT_EQ(CopyPage().CopyFiles(source.Path(), target.Path(), "*.dat"), CopyOutcome::Completed);
    EXPECT_EQ(ReadBytes(target / "b.dat"), QByteArray(3000, 'b'));
    auto *bar = Find<QProgressBar>(CopyPage(), "ProgressBarFull");
    // The bar counts bytes over all files of the copy: 1000 + 3000 = 4000.
    EXPECT_EQ(bar->maximum(), 4000);
    EXPECT_EQ(bar->value(), 4000);
    EXPECT_EQ(TextOf(CopyPage(), "LabelActivity"), "Copying");
    // Either file may be the last one named, so just the ending is checked.
    EXPECT_TRUE(TextOf(CopyPage(), "LabelFileName").endsWith(".dat"));

    CopyPage().close();
    EXPECT_TRUE(CopyPage().isVisible()) << "a close request leaves it open";
    Click(CopyPage(), "SpeedButtonExit"); // no copy runs: no question
    EXPECT_TRUE(dialogs_.boxes.empty());
    // The page refuses to close, so it has to be hidden directly.
    CopyPage().hide();
}

// The three files cover the three states a rollback has to handle: 1.dat replaces an older file
// that must come back, 2.dat is cut off half written, and 3.dat must not be there afterwards.
TEST_F(InstallPageTest, CopyPageStopButtonStopsALargeCopyAndRollsBack) {
    TempFolder source, target;
    WriteBytes(source / "1.dat", "new one");
    WriteBytes(source / "2.dat", QByteArray(4 * 1024 * 1024, 'x'));
    WriteBytes(source / "3.dat", "new three");
    WriteBytes(target / "1.dat", "old one");
    CopyPage().ShowPage();
    dialogs_.QueueAnswer(BoxYes);
    // The helper compares whole paths, so this must be spelled exactly as the copy engine writes
    // it.
    StopDuringCopy stop(CopyPage(), target / "2.dat");
    EXPECT_EQ(CopyPage().CopyFiles(source.Path(), target.Path(), "*.dat"), CopyOutcome::Stopped);
    EXPECT_TRUE(stop.pressedWhileCopying);
    EXPECT_EQ(ErrorTexts(), QStringList({"Copy stopped."}));
    EXPECT_EQ(ReadBytes(target / "1.dat"), "old one");
    EXPECT_FALSE(QFileInfo::exists(target / "2.dat"));
    EXPECT_FALSE(QFileInfo::exists(target / "3.dat"));
    CopyPage().hide();
}

// The worker is held inside 1.dat while the question is answered No. Both files must then arrive,
// and the question must be the one box shown, with no error after it.
TEST_F(InstallPageTest, CopyPageStopAnsweredNoGoesOn) {
    TempFolder source, target;
    WriteBytes(source / "1.dat", QByteArray(1024 * 1024, 'x'));
    WriteBytes(source / "2.dat", "two");
    CopyPage().ShowPage();
    dialogs_.QueueAnswer(BoxNo);
    StopDuringCopy stop(CopyPage(), target / "1.dat");
    EXPECT_EQ(CopyPage().CopyFiles(source.Path(), target.Path(), "*.dat"), CopyOutcome::Completed);
    EXPECT_TRUE(stop.pressedWhileCopying);
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.boxes[0].caption, "Are you sure?");
    EXPECT_EQ(dialogs_.boxes[0].text, "Stop copying?");
    EXPECT_EQ(dialogs_.boxes[0].buttons, unsigned{BoxYes | BoxNo});
    EXPECT_EQ(ReadBytes(target / "2.dat"), "two");
    CopyPage().hide();
}

// Drives the target folder page through its own controls, as a person would, and reads back what
// it lists. Folders are passed without a final separator, which is how the page reports them.
class TargetPageTest : public InstallPageTest {
protected:
    QListWidget &Folders() { return *Find<QListWidget>(Target(), "DirectoryListBox1"); }
    QLineEdit &Name() { return *Find<QLineEdit>(Target(), "EditName"); }
    // Opens a folder in the list the way a person does: highlight it, press Enter.
    void OpenByEnter(const QString &folder) {
        // Rows are matched by the full path kept in UserRole, since the visible text is just a
        // name and may occur twice. Enter can change the rows, so the loop is left at once.
        for (int i = 0; i < Folders().count(); ++i)
            if (Folders().item(i)->data(Qt::UserRole).toString() == folder) {
                Folders().setCurrentRow(i);
                QTest::keyClick(&Folders(), Qt::Key_Return);
                return;
            }
        ADD_FAILURE() << "not listed: " << folder.toStdString();
    }
    // Picks the folder's drive in the drive list, then opens the folders from its root down.
    void OpenThrough(const QString &folder) {
        // Starts at the root of the folder's file system and opens one level at a time. With root
        // "/" and folder "/tmp/x" the path grows from empty to "/tmp" and then "/tmp/x".
        auto &drives = *Find<QComboBox>(Target(), "DriveComboBox1");
        const QString root = QStorageInfo(folder).rootPath();
        const int at = drives.findData(root);
        // A failed ASSERT leaves this helper but not the test that called it, so callers check
        // OpenFolder() again afterwards.
        ASSERT_GE(at, 0) << root.toStdString();
        drives.setCurrentIndex(at);
        // setCurrentIndex does not emit activated, which Qt sends for a choice made by the user,
        // so the signal is sent by hand.
        emit drives.activated(at);
        // Choosing a drive may leave a deeper folder open. The first row stands for the root, so
        // opening it leads back there.
        if (Target().OpenFolder() != root) {
            Folders().setCurrentRow(0);
            QTest::keyClick(&Folders(), Qt::Key_Return);
        }
        ASSERT_EQ(Target().OpenFolder(), root);
        // Each part is added with a slash in front, so a root of "/" has to start out empty or the
        // path would begin with two.
        QString path = root == "/" ? QString() : root;
        for (const QString &part : folder.mid(root.size()).split('/', Qt::SkipEmptyParts)) {
            path += '/' + part;
            OpenByEnter(path);
        }
    }
    QStringList Listed() {
        QStringList rows;
        // Names are trimmed because the row text may carry indentation.
        for (int i = 0; i < Folders().count(); ++i)
            rows.append(Folders().item(i)->text().trimmed());
        return rows;
    }
    // Removes the last character without looking at it, so the folder must end in a separator, as
    // TempFolder's path does.
    static QString NoFinal(const QString &folder) { return folder.chopped(1); }
};

TEST_F(TargetPageTest, OkRightAfterOpeningTakesTheFolderOpenAtStartThenKeepsItsPlace) {
    const QString atStart = QDir::currentPath();
    Target().OpenFor();
    EXPECT_TRUE(Target().isVisible());
    Click(Target(), "SpeedButtonOk");
    EXPECT_TRUE(Target().Accepted);
    EXPECT_EQ(Target().Folder, QDir::cleanPath(atStart));
    EXPECT_FALSE(Target().isVisible());

    TempFolder place;
    MakeFolder(place / "inner");
    Target().OpenFor();
    // Opening again clears the answer of the previous visit, so an old folder cannot be taken for
    // a new choice.
    EXPECT_TRUE(Target().Folder.isEmpty());
    EXPECT_FALSE(Target().Accepted);
    Find<QWidget>(Target(), "DirectoryListBox1")->setFocus();
    // Open the temporary folder level by level from the root, the last by double click.
    OpenThrough(NoFinal(place.Path()));
    ASSERT_EQ(Target().OpenFolder(), NoFinal(place.Path()));
    // The list shows the way down to the open folder and then its subfolders. With one subfolder,
    // the last row is "inner" and the row before it is the open folder itself.
    EXPECT_EQ(Listed().back(), "inner");
    EXPECT_EQ(Listed().at(Listed().size() - 2), QFileInfo(NoFinal(place.Path())).fileName());
    // A single click only highlights: the open folder stays.
    Folders().setCurrentRow(Folders().count() - 1);
    Click(Target(), "SpeedButtonExit");
    EXPECT_FALSE(Target().Accepted) << "exit leaves it not accepted";
    EXPECT_TRUE(Target().Folder.isEmpty());

    Target().OpenFor();
    // The place survives a visit that was left with Exit, although that visit returned no folder.
    EXPECT_EQ(Target().OpenFolder(), NoFinal(place.Path())) << "the list keeps its place";
    Click(Target(), "SpeedButtonOk");
    EXPECT_EQ(Target().Folder, NoFinal(place.Path()));
    // A double click opens too.
    Target().OpenFor();
    // The mouse events go to the viewport, which is where an item view receives them, at the
    // middle of the last row. The plain click comes first, as in a real double click.
    const QRect row = Folders().visualItemRect(Folders().item(Folders().count() - 1));
    QTest::mouseClick(Folders().viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(Folders().viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(Target().OpenFolder(), place / "inner");
    Click(Target(), "SpeedButtonExit");
}

TEST_F(TargetPageTest, NewMakesNestedFoldersInTheOpenFolderAndEmptiesTheField) {
    TempFolder place;
    MakeFolder(place / "exists/keep");
    Target().OpenFor();
    // Open the temporary folder through the drive's root.
    OpenThrough(NoFinal(place.Path()));
    ASSERT_EQ(Target().OpenFolder(), NoFinal(place.Path()));

    // Blanks count as no name: nothing is made, and unlike after a real attempt the text stays in
    // the field.
    TypeInto(Target(), "EditName", "   ");
    Click(Target(), "SpeedButtonNew");
    EXPECT_EQ(Name().text(), "   ") << "a blank name does nothing";
    EXPECT_EQ(QDir(place.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"exists"}));

    Name().clear();
    // The blanks around the name are dropped and both levels are made in one go.
    TypeInto(Target(), "EditName", " outer/inner ");
    Click(Target(), "SpeedButtonNew");
    EXPECT_TRUE(QFileInfo(place / "outer/inner").isDir());
    EXPECT_EQ(Name().text(), QString());
    EXPECT_EQ(Target().OpenFolder(), place / "outer/inner") << "the new folder is opened";
    EXPECT_TRUE(Listed().contains("outer"));

    // Making a folder also opened it, so the test has to go back before it tries the next name.
    OpenThrough(NoFinal(place.Path()));
    TypeInto(Target(), "EditName", "exists");
    // Enter in the name field works like the New button. An existing folder is accepted as it is
    // and keeps its contents.
    QTest::keyClick(&Name(), Qt::Key_Return);
    EXPECT_EQ(Name().text(), QString());
    EXPECT_TRUE(QFileInfo(place / "exists/keep").isDir());

    // A name that cannot be made: silent, the field emptied all the same.
    WriteBytes(Target().OpenFolder() + "/file", "x");
    // "file" is a plain file here, so no folder can be made below it.
    TypeInto(Target(), "EditName", "file/sub");
    Click(Target(), "SpeedButtonNew");
    EXPECT_EQ(Name().text(), QString());
    EXPECT_TRUE(ErrorTexts().isEmpty());
    Click(Target(), "SpeedButtonExit");
}

TEST_F(TargetPageTest, EveryControlOfTheThreePagesIsReachableAndNamed) {
    for (TFormTemplate *page :
         {static_cast<TFormTemplate *>(&Install()), static_cast<TFormTemplate *>(&CopyPage()),
          static_cast<TFormTemplate *>(&Target())}) {
        for (QWidget *control : page->findChildren<QWidget *>()) {
            const bool interactive =
                qobject_cast<QAbstractButton *>(control) || qobject_cast<QComboBox *>(control) ||
                qobject_cast<QLineEdit *>(control) || qobject_cast<QListWidget *>(control);
            // isHidden() is true for a control that was itself hidden, while isVisible() would
            // also be false for every control of a page that is not on screen. The line edit
            // inside a combo box is skipped because it is part of that box.
            if (!interactive || control->isHidden() || control->parent() == nullptr ||
                qobject_cast<QComboBox *>(control->parent()))
                continue;
            // Tests the Tab bit alone: StrongFocus contains it, whereas a control with ClickFocus
            // could not be reached from the keyboard.
            EXPECT_NE(control->focusPolicy() & Qt::TabFocus, 0) << control->objectName().toStdString();
            EXPECT_FALSE(AccessibleName(*control).isEmpty()) << control->objectName().toStdString();
        }
    }
    EXPECT_EQ(AccessibleName(*Find<QWidget>(Target(), "DirectoryListBox1")), "Folders:");
    // A list that only offers its entries is read by its current entry, and named by its label.
    EXPECT_EQ(Find<QWidget>(Target(), "DriveComboBox1")->accessibleName(), "Drive:");
    EXPECT_EQ(AccessibleName(*Find<QWidget>(Target(), "EditName")), "New name:");
    EXPECT_EQ(Find<QWidget>(Install(), "ComboBoxSaverName")->accessibleName(), "Saver:");
}

// Built alone: a copy to a folder asks for the target folder, then copies both parts as one request
// with the copy page in front, and says Done only when the copy completed.
TEST_F(InstallPageTest, BuiltAloneItAsksForTheTargetFolderAndTheCopy) {
    // MakeAlone puts the page on a navigator that records requests and gives prepared answers, so
    // no real page opens and no file is copied.
    MakeSaver(QStringLiteral("Birds"), {QStringLiteral("robin.bmp")});
    TFormInstall &page = MakeAlone<TFormInstall>();
    const QString copy = "CopyFolders " + Project("Birds");
    const struct {
        const char *label;
        // No value stands for leaving the target folder page without Ok; the copy must then not be
        // requested at all.
        std::optional<QString> folder;
        CopyOutcome outcome;
        QStringList requests;
        int done;
    } cases[] = {
        {"left without Ok", std::nullopt, CopyOutcome::Completed, {"PickTargetFolder"}, 0},
        {"completed",
         QStringLiteral("/media/disk"),
         CopyOutcome::Completed,
         {"PickTargetFolder", "ShowCopyPage", copy + " -> /media/disk/ ZANTO.SCR;ZANTO.INI",
          copy + "ZANTO/ -> /media/disk/ZANTO/ *.BMP;*.JPG;*.JPEG;*.JPE;*.PNG;ZANTO.SEQ", "HideCopyPage"},
         1},
        {"stopped",
         QStringLiteral("/"),
         CopyOutcome::Stopped,
         {"PickTargetFolder", "ShowCopyPage", copy + " -> / ZANTO.SCR;ZANTO.INI",
          copy + "ZANTO/ -> /ZANTO/ *.BMP;*.JPG;*.JPEG;*.JPE;*.PNG;ZANTO.SEQ", "HideCopyPage"},
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        navigator_.requests.clear();
        navigator_.targetFolder = c.folder;
        navigator_.copyOutcome = c.outcome;
        dialogs_.boxes.clear();
        page.ShowSavers();
        Click(page, "SpeedButtonDisk");
        // Compares the order as well: the copy page is shown before the copy and hidden after it,
        // also when the copy was stopped.
        EXPECT_EQ(navigator_.requests, c.requests);
        EXPECT_EQ(DoneBoxes(), c.done);
        EXPECT_TRUE(page.isVisible());
    }
}

// The copy page alone: its steps are one transaction; a step that does not complete puts back what
// the steps before it copied.
TEST_F(InstallPageTest, CopyPageBuiltAlonePutsBackEveryStepWhenOneDoesNotComplete) {
    TFormCopyDir &page = MakeAlone<TFormCopyDir>();
    TempFolder source, target, small;
    WriteBytes(source / "a.dat", "new a");
    WriteBytes(source / "b.dat", QByteArray(4000, 'b'));
    WriteBytes(target / "a.dat", "old a");
    // 100 bytes are free where b.dat needs 4000, so the second step raises the question while the
    // first, on a roomy drive, does not.
    drives_.drives[small.Path()] = {DriveType::Fixed, Plenty, 100};
    dialogs_.QueueAnswer(BoxNo); // not enough room for b.dat: do not copy anyhow
    EXPECT_EQ(
        page.CopyFiles({{source.Path(), target.Path(), "a.dat"}, {source.Path(), small.Path(), "b.dat"}}),
        CopyOutcome::Declined);
    // The old content is back although the step for a.dat had room enough: declining the second
    // step undoes the whole request.
    EXPECT_EQ(ReadBytes(target / "a.dat"), "old a");
    EXPECT_FALSE(QFileInfo::exists(small / "b.dat"));

    // The same page takes a new request after the declined one, this time with room for both
    // steps, and the new files stay.
    EXPECT_EQ(
        page.CopyFiles({{source.Path(), target.Path(), "a.dat"}, {source.Path(), target.Path(), "b.dat"}}),
        CopyOutcome::Completed);
    EXPECT_EQ(ReadBytes(target / "a.dat"), "new a");
    EXPECT_EQ(ReadBytes(target / "b.dat"), QByteArray(4000, 'b'));
}
} // namespace
} // namespace zanto::test
