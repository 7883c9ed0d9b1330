// The saver selection page: the sorted list with the chosen project's comment, opening and deleting.
#include "SaverPages.h"

#include "Define.h"
#include "Dialogs.h"
#include "SaverStore.h"
#include "Select.h"
#include "Starting.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace zanto::test {
namespace {

// Lays out saver projects on disk, opens the selection page through the start page and checks its
// list, the comment beside it and what opening or deleting does to the files. Projects are made
// before Open, because the page takes its list when it is shown. The helpers read the widgets
// afresh on each call, so a test can compare the page before and after a click. The last test does
// without the wizard and checks the requests sent to a recording navigator.
class SelectTest : public SaverPageTest {
protected:
    TFormSelectSaver &Open() {
        // A wizard already started by the test is kept. A test that needs no projects can call
        // Open straight away.
        if (!wizard_)
            StartWizard();
        wizard_->FormStarting->ShowPage();
        Click(*wizard_->FormStarting, "SpeedButtonEdit");
        return *wizard_->FormSelectSaver;
    }
    // Needs a started wizard, since the box is looked up on its selection page.
    QComboBox &List() { return *Find<QComboBox>(*wizard_->FormSelectSaver, "ComboBoxSaverName"); }
    QStringList Listed() {
        QStringList names;
        for (int i = 0; i < List().count(); ++i)
            names.append(List().itemText(i));
        return names;
    }
    QString Comment() { return TextOf(*wizard_->FormSelectSaver, "EditComment"); }
};

TEST_F(SelectTest, ProjectsAreSortedWithoutRegardToCaseAndTheFirstIsChosen) {
    StartWizard();
    // Made out of order and in mixed case on purpose: a plain character sort would put Bravo and
    // Charlie ahead of alpha.
    for (const char *name : {"delta", "Bravo", "alpha", "Charlie"})
        MakeProject(QString::fromLatin1(name), QStringLiteral("comment of ") + QString::fromLatin1(name));
    MakeFolder(Root() + QStringLiteral("echo")); // no settings file: an empty comment
    Open();
    EXPECT_EQ(Listed(), QStringList({"alpha", "Bravo", "Charlie", "delta", "echo"}));
    EXPECT_EQ(List().currentText(), QStringLiteral("alpha"));
    EXPECT_EQ(Comment(), QStringLiteral("comment of alpha"));
    EXPECT_TRUE(Find<QLineEdit>(*wizard_->FormSelectSaver, "EditComment")->isReadOnly());

    // Choosing by keyboard shows the comment of the one chosen.
    List().setFocus();
    // Moves from index 0 to 1, from alpha to Bravo, and the comment has to follow.
    QTest::keyClick(&List(), Qt::Key_Down);
    EXPECT_EQ(Comment(), QStringLiteral("comment of Bravo"));
    List().setCurrentIndex(4);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it by hand. Index 4 is echo, the folder without settings.
    emit List().activated(4);
    EXPECT_EQ(Comment(), QString());
}

// With nothing chosen, the delete button does not even ask, so no box is recorded.
TEST_F(SelectTest, AnEmptyRootShowsNothingAndTheButtonsDoNothing) {
    TFormSelectSaver &page = Open();
    EXPECT_EQ(List().count(), 0);
    EXPECT_EQ(Comment(), QString());
    Click(page, "SpeedButtonDefine");
    Click(page, "SpeedButtonDel");
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(wizard_->FormDefine->isVisible());
    EXPECT_TRUE(Dialogs().boxes.empty());
}

TEST_F(SelectTest, DefineOpensTheChosenProjectAndClosingComesBack) {
    StartWizard();
    MakeProject(QStringLiteral("Birds"), QStringLiteral("birds"), {QStringLiteral("Flowers")});
    MakeProject(QStringLiteral("Cats"), QStringLiteral("cats"));
    TFormSelectSaver &page = Open();
    List().setCurrentIndex(1);
    emit List().activated(1);
    Click(page, "SpeedButtonDefine");
    EXPECT_FALSE(page.isVisible());
    EXPECT_TRUE(wizard_->FormDefine->isVisible());
    EXPECT_EQ(wizard_->FormDefine->ProjectDir, Project(QStringLiteral("Cats")));
    // The definition page remembers who opened it, which is how its exit button finds the way back
    // here.
    EXPECT_EQ(wizard_->FormDefine->CallerPage, &page);

    // Left as it was: a comment changed there shows its old text here.
    Find<QLineEdit>(*wizard_->FormDefine, "EditComment")->setText(QStringLiteral("changed"));
    Click(*wizard_->FormDefine, "SpeedButtonExit");
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(List().currentText(), QStringLiteral("Cats"));
    // The page still shows the comment it read earlier, although the settings file already holds
    // the new one, as the next check proves.
    EXPECT_EQ(Comment(), QStringLiteral("cats"));
    EXPECT_EQ(ReadSaverComment(Project(QStringLiteral("Cats")) + SaverSettingsFileName),
              QStringLiteral("changed"));
}

TEST_F(SelectTest, DeleteAsksAndNoChangesNothingYesRemovesTheProject) {
    StartWizard();
    MakeProject(QStringLiteral("Birds"), QStringLiteral("birds"), {QStringLiteral("Flowers")});
    MakeProject(QStringLiteral("Cats"), QStringLiteral("cats"));
    // A file inside the picture folder makes the deletion deal with a folder that is not empty.
    WriteBytes(Project(QStringLiteral("Birds")) + QStringLiteral("ZANTO/rose.bmp"), "BM");
    TFormSelectSaver &page = Open();
    // Taken once the page is open, so any difference after answering No could come only from the
    // delete button.
    const auto before = Snapshot();

    Dialogs().QueueAnswer(BoxNo);
    Click(page, "SpeedButtonDel");
    ASSERT_EQ(Dialogs().boxes.size(), 1u);
    EXPECT_EQ(Dialogs().boxes[0].caption, QStringLiteral("Are you sure?"));
    EXPECT_EQ(Dialogs().boxes[0].text, QStringLiteral("Delete it?"));
    EXPECT_EQ(Dialogs().boxes[0].buttons, unsigned(BoxYes | BoxNo));
    // Enter must not delete: No is the default button.
    EXPECT_EQ(Dialogs().boxes[0].defaultButton, BoxNo);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Listed(), QStringList({"Birds", "Cats"}));

    Dialogs().QueueAnswer(BoxYes);
    Click(page, "SpeedButtonDel");
    EXPECT_FALSE(QFile::exists(Project(QStringLiteral("Birds"))));
    // The list is refilled after a deletion and the remaining project becomes the chosen one, with
    // its comment.
    EXPECT_EQ(Listed(), QStringList{"Cats"});
    EXPECT_EQ(Comment(), QStringLiteral("cats"));

    Dialogs().QueueAnswer(BoxYes);
    Click(page, "SpeedButtonDel");
    // Deleting the last project must leave the same empty state as a root without projects, with
    // no error box.
    EXPECT_EQ(List().count(), 0);
    EXPECT_EQ(Comment(), QString());
    EXPECT_TRUE(ErrorTexts().isEmpty());
    EXPECT_TRUE(page.isVisible());
}

// The deletion stops part way and is not undone: the settings file is gone, but the locked picture
// keeps the folder in place. A folder without settings still counts as a project, so Birds stays
// both in the list and on disk.
TEST_F(SelectTest, AReadOnlyPictureMakesTheDeletionFailAndTheProjectStays) {
    StartWizard();
    MakeProject(QStringLiteral("Birds"), QStringLiteral("birds"));
    const QString locked = Project(QStringLiteral("Birds")) + QStringLiteral("ZANTO/locked.bmp");
    WriteBytes(locked, "BM");
    SetReadOnly(locked, true);
    TFormSelectSaver &page = Open();
    Dialogs().QueueAnswer(BoxYes);
    Click(page, "SpeedButtonDel");
    EXPECT_EQ(ErrorTexts(), QStringList{QStringLiteral("I/O error 145.")});
    EXPECT_EQ(Listed(), QStringList{"Birds"});
    EXPECT_EQ(ReadBytes(locked), "BM");
    EXPECT_FALSE(QFile::exists(Project(QStringLiteral("Birds")) + SaverSettingsFileName));
    EXPECT_EQ(ListSaverProjects(Root()), QStringList{"Birds"});
    EXPECT_TRUE(page.isVisible());
}

// Built alone: Open asks for the definition page on the chosen project; Back for the start.
TEST_F(SelectTest, BuiltAloneItAsksForTheDefinitionPageOnTheChosenProject) {
    MakeProject(QStringLiteral("Cats"), QStringLiteral("cats"));
    TFormSelectSaver &page = MakeAlone<TFormSelectSaver>();
    // Called directly, because there is no start page here to open the list.
    page.ShowSavers();
    Click(page, "SpeedButtonDefine");
    // The request carries the class name of the asking page, then the project's bare name without
    // its folder.
    EXPECT_EQ(navigator_.requests, QStringList({"OpenSaver TFormSelectSaver Cats"}));
    EXPECT_FALSE(page.isVisible());

    page.ShowSavers();
    Click(page, "SpeedButtonExit");
    // The earlier OpenSaver request is still in the list, so only the last entry is compared.
    EXPECT_EQ(navigator_.requests.last(), QStringLiteral("ShowStart"));
}
} // namespace
} // namespace zanto::test
