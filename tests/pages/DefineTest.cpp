// The saver definition page: the comment, the sequences handed on, the preview, and leaving.
#include "SaverPages.h"

#include "Define.h"
#include "New.h"
#include "SaverStore.h"
#include "SelAction.h"
#include "Select.h"
#include "Starting.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace zanto::test {
namespace {

// The helpers reach the page through wizard_, so they work only after StartWizard; a page built
// alone has to be used directly.
class DefineTest : public SaverPageTest {
protected:
    // Opens the project "Birds" with the sequence "Flowers" from the selection page.
    TFormDefine &Open(const QStringList &sequences = {QStringLiteral("Flowers")}) {
        // The order matters: the project must exist before the selection page lists the savers,
        // and that page is passed as the caller, so leaving the definition page brings it back. It
        // is hidden here so that its return can be seen.
        StartWizard();
        MakeProject(QStringLiteral("Birds"), QStringLiteral("birds"), sequences);
        wizard_->FormSelectSaver->ShowSavers();
        wizard_->FormDefine->OpenSaver(wizard_->FormSelectSaver, QStringLiteral("Birds"));
        wizard_->FormSelectSaver->hide();
        return *wizard_->FormDefine;
    }
    QComboBox &Select() { return *Find<QComboBox>(*wizard_->FormDefine, "ComboBoxSelect"); }
    QLineEdit &Comment() { return *Find<QLineEdit>(*wizard_->FormDefine, "EditComment"); }
    // Reads the entries of the list itself, in order; text merely typed into the edit field does
    // not count.
    QStringList Listed() {
        QStringList names;
        for (int i = 0; i < Select().count(); ++i)
            names.append(Select().itemText(i));
        return names;
    }
    // Project() ends with a slash, so file names are appended to it directly.
    QString Settings() const { return Project(QStringLiteral("Birds")) + SaverSettingsFileName; }
    QString Sequences() const { return Project(QStringLiteral("Birds")) + QStringLiteral("ZANTO/ZANTO.SEQ"); }
};

// The snapshot is taken after the project is made and before the page opens, so a write on opening
// or on closing would show up. The sequences stay in file order, Trees before Flowers, and the
// first is chosen.
TEST_F(DefineTest, OpeningAndClosingWritesNothing) {
    StartWizard();
    MakeProject(QStringLiteral("Birds"), QStringLiteral("birds"),
                {QStringLiteral("Trees"), QStringLiteral("Flowers")});
    const auto before = Snapshot();
    wizard_->FormDefine->OpenSaver(wizard_->FormStarting, QStringLiteral("Birds"));
    TFormDefine &page = *wizard_->FormDefine;
    EXPECT_EQ(Comment().text(), QStringLiteral("birds"));
    EXPECT_EQ(Listed(), QStringList({"Trees", "Flowers"}));
    EXPECT_EQ(Select().currentText(), QStringLiteral("Trees"));
    EXPECT_EQ(page.ProjectDir, Project(QStringLiteral("Birds")));
    EXPECT_FALSE(page.CommentChanged);
    Click(page, "SpeedButtonExit");
    EXPECT_FALSE(page.isVisible());
    EXPECT_TRUE(wizard_->FormStarting->isVisible());
    EXPECT_EQ(Snapshot(), before);
}

// The preview leaves a changed comment pending: the settings file keeps its bytes while the engine
// runs, and the exit button then writes the comment.
TEST_F(DefineTest, PreviewStartsTheEngineAndSavesNoCommentClosingDoes) {
    TFormDefine &page = Open();
    const QString record = folder_ / QStringLiteral("engine.log");
    // A recording engine replaces the project's own and logs its arguments and working folder,
    // which is how the test sees what the page started.
    PutRecordingEngine(Project(QStringLiteral("Birds")) + EngineFileName, record);
    const QByteArray settings = ReadBytes(Settings());
    Comment().setText(QStringLiteral("  Birds in the garden  "));
    EXPECT_TRUE(page.CommentChanged);

    Click(page, "SpeedButtonPlay");
    ASSERT_TRUE(WaitForFile(record));
    QString folder = Project(QStringLiteral("Birds"));
    // The engine logs its working folder without the trailing slash that Project() carries.
    folder.chop(1);
    EXPECT_EQ(QString::fromUtf8(ReadBytes(record)), QStringLiteral("args:-s\ncwd:%1\n").arg(folder));
    EXPECT_EQ(ReadBytes(Settings()), settings);
    EXPECT_TRUE(page.isVisible());

    Click(page, "SpeedButtonExit");
    EXPECT_EQ(ReadBytes(Settings()), Reference("Commented.INI.ref"));
    EXPECT_TRUE(wizard_->FormSelectSaver->isVisible());
    EXPECT_TRUE(Dialogs().boxes.empty());
}

TEST_F(DefineTest, TheWizardTakesTheKeyboardBackWhenThePreviewEnds) {
    TFormDefine &page = Open();
    const QString engine = Project(QStringLiteral("Birds")) + EngineFileName;
    // The engine only sleeps for a second: long enough for the page to hold a running process and
    // for another window to take the keyboard, short enough for the wait below.
    WriteBytes(engine, "#!/bin/sh\nsleep 1\n");
    // The file is written as plain data, so it needs the execute permission before it can be
    // started.
    QFile::setPermissions(engine, QFile::permissions(engine) | QFile::ExeOwner);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    Click(page, "SpeedButtonPlay");
    EXPECT_GT(page.PreviewProcess, 0);
    // The saver's window takes the keyboard while it runs.
    QWidget saver;
    // This window stays open to the end of the test, so the page cannot become active just because
    // the other window went away; it has to take the keyboard itself once the process ends.
    saver.show();
    saver.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&saver));
    EXPECT_TRUE(QTest::qWaitFor([&page] { return page.isActiveWindow(); }, 10000));
    // Zero stands for no preview running, so the page has also noticed the end.
    EXPECT_EQ(page.PreviewProcess, 0);
    EXPECT_TRUE(Dialogs().boxes.empty());
}

// A missing engine is no error to the user: no box appears and the page stays.
TEST_F(DefineTest, PreviewWithoutAnEngineDoesNothingSilently) {
    TFormDefine &page = Open();
    QFile::remove(Project(QStringLiteral("Birds")) + EngineFileName);
    Click(page, "SpeedButtonPlay");
    EXPECT_TRUE(page.isVisible());
    EXPECT_TRUE(Dialogs().boxes.empty());
}

// The new name goes in front of the existing one, "  Trees  " losing its spaces both in the list
// and in what the action page receives. Compare the case of an existing name, which is handed over
// as typed.
TEST_F(DefineTest, ANewNameGoesFirstTrimmedWithOnlyEffectAndIsHandedOver) {
    TFormDefine &page = Open();
    // The field already shows Flowers; without clearing it the typed keys would be added to that
    // name.
    Select().setEditText(QString());
    QTest::keyClicks(Select().lineEdit(), QStringLiteral("  Trees  "));
    Click(page, "SpeedButtonEdit");
    EXPECT_EQ(ReadBytes(Sequences()), Reference("TwoSequences.SEQ.ref"));
    EXPECT_EQ(Listed(), QStringList({"Trees", "Flowers"}));
    EXPECT_FALSE(page.isVisible());
    EXPECT_TRUE(wizard_->FormSelAction->isVisible());
    EXPECT_EQ(wizard_->FormSelAction->SaverDir, Project(QStringLiteral("Birds")));
    EXPECT_EQ(wizard_->FormSelAction->SequenceName, QStringLiteral("Trees"));

    // Back: the list read anew, its first sequence chosen, the comment as it was.
    Comment().setText(QStringLiteral("kept"));
    // The comment typed while the page was hidden survives the return, so coming back refreshes
    // the sequences but does not load the comment again.
    Click(*wizard_->FormSelAction, "SpeedButtonExit");
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(Select().currentText(), QStringLiteral("Trees"));
    EXPECT_EQ(Comment().text(), QStringLiteral("kept"));
}

// With no sequence in the project the list and its field start empty, and Return in the field does
// the work of the edit button.
TEST_F(DefineTest, TheFirstSequenceOfANewProjectAndEnterInTheName) {
    TFormDefine &page = Open({});
    EXPECT_EQ(Select().count(), 0);
    EXPECT_EQ(Select().currentText(), QString());
    // The keys go where a keyboard sends them: to the widget that has the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // An editable combo box takes the focus for its line edit, so the box itself is expected here
    // and passes the keys on.
    ASSERT_EQ(QApplication::focusWidget(), &Select());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Flowers"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(ReadBytes(Sequences()), Reference("OneSequence.SEQ.ref"));
    EXPECT_FALSE(page.isVisible());
    EXPECT_EQ(wizard_->FormSelAction->SequenceName, QStringLiteral("Flowers"));
}

// Names are matched without regard to case or outer spaces: " fLOWERS " finds Flowers, so the
// sequence file keeps its bytes and the list its single entry. The action page still gets the text
// as typed, spaces included. The pending comment is saved on the way.
TEST_F(DefineTest, AnExistingNameInOtherCaseAddsNothingAndHandsOverTheTypedText) {
    TFormDefine &page = Open();
    const QByteArray sequences = ReadBytes(Sequences());
    Comment().setText(QStringLiteral("new words"));
    Select().setEditText(QStringLiteral(" fLOWERS "));
    Click(page, "SpeedButtonEdit");
    EXPECT_EQ(ReadBytes(Sequences()), sequences);
    EXPECT_EQ(Listed(), QStringList{"Flowers"});
    EXPECT_EQ(wizard_->FormSelAction->SequenceName, QStringLiteral(" fLOWERS "));
    EXPECT_EQ(ReadSaverComment(Settings()), QStringLiteral("new words"));
    EXPECT_FALSE(page.CommentChanged);
}

// Blank names are ignored without a box, while "index" and names with these brackets are refused
// with one. The comment is changed beforehand to show that the name is checked first: a refused
// name leaves the comment unwritten and still pending.
TEST_F(DefineTest, BlankOrUnusableNamesWriteNothing) {
    TFormDefine &page = Open();
    Comment().setText(QStringLiteral("new words"));
    const auto before = Snapshot();
    for (const QString &name : {QString(), QStringLiteral("   ")}) {
        Select().setEditText(name);
        Click(page, "SpeedButtonEdit");
        EXPECT_TRUE(page.isVisible());
    }
    EXPECT_TRUE(Dialogs().boxes.empty());
    for (const QString &name : {QStringLiteral("index"), QStringLiteral("a]b"), QStringLiteral("[x")}) {
        // Cleared on each pass, so that the list compared below holds only the box for this name.
        Dialogs().boxes.clear();
        Select().setEditText(name);
        Click(page, "SpeedButtonEdit");
        EXPECT_EQ(ErrorTexts(), QStringList{QStringLiteral("Bad sequence name.")}) << name.toStdString();
        EXPECT_TRUE(page.isVisible());
    }
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Listed(), QStringList{"Flowers"});
    EXPECT_TRUE(page.CommentChanged);
    EXPECT_FALSE(wizard_->FormSelAction->isVisible());
}

// The name enters the list even though the file refuses it, and it is not taken out again. The
// page stays open, so the user can try once more.
TEST_F(DefineTest, ARefusedSequenceWriteKeepsTheNameListedAndHandsNothingOver) {
    TFormDefine &page = Open();
    const QByteArray sequences = ReadBytes(Sequences());
    SetReadOnly(Sequences(), true);
    Select().setEditText(QStringLiteral("Trees"));
    Click(page, "SpeedButtonEdit");
    EXPECT_EQ(ErrorTexts(), QStringList{QStringLiteral("Unable to write to %1.").arg(Sequences())});
    EXPECT_EQ(Listed(), QStringList({"Trees", "Flowers"}));
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(wizard_->FormSelAction->isVisible());
    EXPECT_EQ(ReadBytes(Sequences()), sequences);
}

// The first exit reports the failure, stays, and clears CommentChanged while leaving the text in
// the field. With the flag cleared the second exit has nothing to write, so the user is not
// trapped on the page by a file that cannot be written.
TEST_F(DefineTest, ACommentThatCannotBeWrittenIsReportedOnceAndDroppedOnLeaving) {
    TFormDefine &page = Open();
    const QByteArray settings = ReadBytes(Settings());
    SetReadOnly(Settings(), true);
    Comment().setText(QStringLiteral("cannot be kept"));

    Click(page, "SpeedButtonExit");
    EXPECT_EQ(ErrorTexts(), QStringList{QStringLiteral("Unable to write to %1.").arg(Settings())});
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(wizard_->FormSelectSaver->isVisible());
    EXPECT_FALSE(page.CommentChanged);
    EXPECT_EQ(Comment().text(), QStringLiteral("cannot be kept"));

    Click(page, "SpeedButtonExit");
    EXPECT_FALSE(page.isVisible());
    EXPECT_TRUE(wizard_->FormSelectSaver->isVisible());
    // The boxes were not cleared in between, so a count of one means the second exit reported
    // nothing.
    EXPECT_EQ(ErrorTexts().size(), 1);
    EXPECT_EQ(ReadBytes(Settings()), settings);
}

// Unlike the exit button, the edit button leaves CommentChanged set after the failure, so the
// comment stays pending. Flowers is already listed, which leaves the comment as the only thing to
// write.
TEST_F(DefineTest, ACommentThatCannotBeWrittenStopsTheEditButton) {
    TFormDefine &page = Open();
    SetReadOnly(Settings(), true);
    Comment().setText(QStringLiteral("cannot be kept"));
    Select().setEditText(QStringLiteral("Flowers"));
    Click(page, "SpeedButtonEdit");
    EXPECT_EQ(ErrorTexts().size(), 1);
    EXPECT_TRUE(page.isVisible());
    EXPECT_TRUE(page.CommentChanged);
    EXPECT_FALSE(wizard_->FormSelAction->isVisible());
}

TEST_F(DefineTest, ClosingReturnsToWhicheverPageOpenedIt) {
    StartWizard();
    MakeProject(QStringLiteral("Birds"), QStringLiteral("birds"));
    // The new-project page comes twice with another caller between, so a caller remembered from an
    // earlier opening would be caught. The type is spelled out because the pages have different
    // classes.
    for (TFormTemplate *caller : std::initializer_list<TFormTemplate *>{
             wizard_->FormNew, wizard_->FormSelectSaver, wizard_->FormNew}) {
        caller->ShowPage();
        wizard_->FormDefine->OpenSaver(caller, QStringLiteral("Birds"));
        caller->hide();
        // Closes the window directly instead of through the exit button; both ways have to bring
        // the caller back.
        wizard_->FormDefine->close();
        EXPECT_TRUE(caller->isVisible()) << caller->objectName().toStdString();
        EXPECT_FALSE(wizard_->FormDefine->isVisible());
        // Hidden again so that the next pass cannot find a page left visible by this one.
        caller->hide();
    }
}

// Built alone: the sequence goes on to the action page with the project's folder; without a caller
// Back asks for the start page.
TEST_F(DefineTest, BuiltAloneItAsksForTheActionPageOnTheSequence) {
    // No wizard is started here; the navigator records the page changes asked for, as text.
    // Flowers is the first sequence and so already chosen, which lets the edit button go on
    // without typing.
    MakeProject(QStringLiteral("Birds"), QStringLiteral("birds"), {QStringLiteral("Flowers")});
    TFormDefine &page = MakeAlone<TFormDefine>();
    page.OpenSaver(nullptr, QStringLiteral("Birds"));
    Click(page, "SpeedButtonEdit");
    EXPECT_EQ(navigator_.requests, QStringList({"OpenSequenceActions " + Project("Birds") + " Flowers"}));
    EXPECT_FALSE(page.isVisible());

    // Brings the page back after the hand-over; with a null caller there is no page to return to,
    // so the exit asks for the start page.
    page.ReturnHere();
    Click(page, "SpeedButtonExit");
    EXPECT_EQ(navigator_.requests.last(), QStringLiteral("ShowStart"));
    EXPECT_FALSE(page.isVisible());
}
} // namespace
} // namespace zanto::test
