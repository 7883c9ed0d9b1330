// The sequence action page: where it leads, and deleting a sequence.
#include "SequencePageTest.h"

#include "Define.h"
#include "Edit.h"
#include "Order.h"
#include "SaverPages.h"
#include "SelAction.h"
#include "SequenceFile.h"

#include <QFile>
#include <QLineEdit>
#include <iterator>

namespace zanto::test {
namespace {

// Opens the sequence action page on a sequence file written by each test, clicks its buttons and
// checks the page that follows, the boxes shown and the bytes left on disk. The sequence file is
// written first, then the page is opened, then answers are queued for the boxes a click will
// raise. Most tests run the page inside a whole wizard, so the neighbouring pages can be checked
// too. The last one builds the page alone and reads its requests from a recording navigator.
class SelActionTest : public SequencePageTest {
protected:
    // The name goes to the page exactly as given, so tests can pass stray spaces, another letter
    // case or a name that is not listed.
    TFormSelAction &Open(const QString &name) {
        Wizard &wizard = StartOnProject();
        wizard.FormSelAction->OpenSequence(Project(), name);
        return *wizard.FormSelAction;
    }
};

TEST_F(SelActionTest, ButtonsStandEditDeleteOrderHelpExitAndAreReachedByKeyboard) {
    WriteSequenceFile("[INDEX]\nItems=1\n01=Birds\nSpeed=30\n[Birds]\nEffect=Spin|6|1\n");
    TFormSelAction &page = Open(QStringLiteral(" Birds "));
    EXPECT_TRUE(page.isVisible());
    auto *name = Find<QLineEdit>(page, "EditName");
    EXPECT_EQ(name->text(), QStringLiteral(" Birds ")); // as handed over, not trimmed
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_EQ(AccessibleName(*name), QStringLiteral("Sequence name"));

    // The two arrays run in step: entry i of captions is the accessible name of the button at
    // entry i of column.
    const char *column[] = {"SpeedButtonEdit", "SpeedButtonDelete", "SpeedButtonOrder", "SpeedButtonHelp",
                            "SpeedButtonExit"};
    const char *captions[] = {"Edit", "Delete", "Order", "Help", "Back"};
    // Holds the last pixel row of the control above. With y 20 and height 24 that is 43, so the
    // next button has to start at 44 or lower.
    int lastY = name->y() + name->height() - 1;
    for (size_t i = 0; i < std::size(column); ++i) {
        QWidget *button = Find<QWidget>(page, column[i]);
        EXPECT_GT(button->y(), lastY) << column[i];
        lastY = button->y() + button->height() - 1;
        // Looking the button up by both names and comparing the pointers shows that the caption
        // belongs to this very button.
        EXPECT_EQ(FindByAccessibleName(page, QString::fromLatin1(captions[i])), button) << column[i];
    }
    // After the loop lastY is the bottom row of the Back button, so this one check bounds the
    // whole column.
    EXPECT_LE(lastY, 365);
    // Tab visits the name and every button, top to bottom.
    QStringList visited;
    // The focus chain is a ring of all the window's widgets, including hidden ones and those that
    // take no focus, which the inner loop steps over. Seven rounds cover the name, the preview
    // button and the five buttons of the column.
    QWidget *control = name;
    for (int i = 0; i < 7; ++i) {
        visited << control->objectName();
        control = control->nextInFocusChain();
        while (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(&page))
            control = control->nextInFocusChain();
    }
    EXPECT_EQ(visited, QStringList({"EditName", "SpeedButtonPlay", "SpeedButtonEdit", "SpeedButtonDelete",
                                    "SpeedButtonOrder", "SpeedButtonHelp", "SpeedButtonExit"}));
    // The preview button ends the name's row.
    QWidget *play = Find<QWidget>(page, "SpeedButtonPlay");
    EXPECT_EQ(FindByAccessibleName(page, QStringLiteral("Preview")), play);
    EXPECT_EQ(play->toolTip(), QStringLiteral("Play it alone"));
    // right() is the last pixel column inside the name field, so a greater x means that the two do
    // not overlap.
    EXPECT_GT(play->x(), name->geometry().right());
    EXPECT_LE(play->geometry().right(), 483);
}

// The preview plays this sequence alone, from its first picture, and the page stays.
TEST_F(SelActionTest, PreviewPlaysTheSequenceAloneFromItsFirstPicture) {
    // The sequence to be played is listed but has no section of its own. It is opened with a
    // trailing space, which must be gone from the engine's arguments.
    WriteSequenceFile("[INDEX]\nItems=2\n01=Sea and sand\n02=Birds\n[Birds]\nItems=1\n01=a.bmp\n");
    const QString record = projects_ / QStringLiteral("engine.log");
    PutRecordingEngine(Project() + QStringLiteral("ZANTO.SCR"), record);
    TFormSelAction &page = Open(QStringLiteral("Sea and sand "));
    Click(page, "SpeedButtonPlay");
    // The engine runs as a process of its own, so its record may appear some time after the click
    // returns.
    ASSERT_TRUE(WaitForFile(record));
    QString folder = Project();
    folder.chop(1);
    EXPECT_EQ(QString::fromUtf8(ReadBytes(record)),
              QStringLiteral("args:-s --sequence Sea and sand --first 1\ncwd:%1\n").arg(folder));
    EXPECT_TRUE(page.isVisible());
    EXPECT_TRUE(Dialogs().boxes.empty());
}

TEST_F(SelActionTest, EditAndOrderOpenTheirPageOnTheSequenceAndExitReturnsToTheDefinitionPage) {
    WriteSequenceFile("[INDEX]\nItems=1\n01=Birds\nSpeed=30\n[Birds]\nItems=1\n01=a.bmp\n");
    struct Case {
        const char *button;
        // Chooses the expected page once the wizard exists. The lambdas capture nothing, which
        // lets them convert to plain function pointers.
        TFormTemplate *(*page)(Wizard &);
    };
    const Case cases[] = {
        {"SpeedButtonEdit", [](Wizard &w) -> TFormTemplate * { return w.FormEdit; }},
        {"SpeedButtonOrder", [](Wizard &w) -> TFormTemplate * { return w.FormOrderBMP; }},
        {"SpeedButtonExit", [](Wizard &w) -> TFormTemplate * { return w.FormDefine; }},
    };
    Wizard &wizard = StartOnProject();
    for (const Case &c : cases) {
        // Each button leaves the action page, so the page is opened again for every case in the
        // same wizard.
        wizard.FormSelAction->OpenSequence(Project(), QStringLiteral("Birds"));
        Click(*wizard.FormSelAction, c.button);
        TFormTemplate *target = c.page(wizard);
        EXPECT_TRUE(target->isVisible()) << c.button;
        EXPECT_FALSE(wizard.FormSelAction->isVisible()) << c.button;
        target->hide();
    }
    // The pages keep what they were given after being hidden, so one look after the loop is
    // enough. The edit page receives the project folder, the order page the path of the sequence
    // file.
    EXPECT_EQ(wizard.FormEdit->SaverDir, Project());
    EXPECT_EQ(wizard.FormEdit->SequenceName, QStringLiteral("Birds"));
    EXPECT_EQ(wizard.FormOrderBMP->SequenceName, QStringLiteral("Birds"));
    EXPECT_EQ(wizard.FormOrderBMP->SeqFile, SeqFile());
    EXPECT_TRUE(Dialogs().boxes.empty());
}

// Each case writes a fresh file, opens the page on a name and answers the question. The deleted
// flag is not simply the answer: Yes on the unlisted "Fish" changes nothing and shows no second
// box, while "bIRDS" removes Birds.
TEST_F(SelActionTest, DeleteAsksThenRemovesTheListedSequenceOnly) {
    const char *twoSequences = "[INDEX]\nItems=2\n01=Birds\n02=Trees\nSpeed=1\n"
                               "[Birds]\nItems=1\nEffect=Spin|6|1\n01=a.bmp\n[Trees]\nItems=1\n01=b.bmp\n";
    const char *oneSequence = "[INDEX]\nItems=1\n01=Birds\nSpeed=15\n[Birds]\nEffect=Random|6|1\n";
    struct Case {
        const char *label;
        const char *file;
        const char *name;
        BoxButton answer;
        bool deleted;
        QStringList listAfter;
    };
    const Case cases[] = {
        {"No changes nothing", twoSequences, "Birds", BoxNo, false, {"Birds", "Trees"}},
        {"the only sequence", oneSequence, "Birds", BoxYes, true, {}},
        {"other letter case", twoSequences, "bIRDS", BoxYes, true, {"Trees"}},
        {"not listed", twoSequences, "Fish", BoxYes, false, {"Birds", "Trees"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        WriteSequenceFile(c.file);
        const QByteArray before = ReadBytes(SeqFile());
        WriteBitmap(PictureFolder() + QStringLiteral("a.bmp"), Qt::red);
        // The recorded boxes outlive a case, so they are cleared to make index 0 this case's
        // question.
        Dialogs().boxes.clear();
        TFormSelAction &page = Open(QString::fromLatin1(c.name));
        // The answer has to be waiting before the click, because the question is asked while the
        // click is handled.
        Dialogs().QueueAnswer(c.answer);
        Click(page, "SpeedButtonDelete");

        ASSERT_GE(Dialogs().boxes.size(), 1u);
        EXPECT_EQ(Dialogs().boxes[0].caption, QStringLiteral("Sure?"));
        EXPECT_EQ(Dialogs().boxes[0].text, QStringLiteral("Delete it?"));
        EXPECT_EQ(Dialogs().boxes[0].buttons, unsigned(BoxYes | BoxNo));
        EXPECT_EQ(Dialogs().boxes[0].defaultButton, BoxNo);
        EXPECT_EQ(ReadSequenceList(SeqFile()), c.listAfter);
        if (c.deleted) {
            EXPECT_EQ(BoxTexts(), QStringList({"Delete it?", "Done!"}));
            EXPECT_FALSE(page.isVisible());
            EXPECT_TRUE(wizard_->FormDefine->isVisible());
            // With Birds gone from the list of two, Trees moves up from 02 to 01, and no stale 02
            // may stay behind.
            EXPECT_FALSE(Keys(QStringLiteral("INDEX")).contains(QStringLiteral("02"), Qt::CaseInsensitive));
            // Every case that deletes something deletes Birds, so the fixed section name fits them
            // all.
            EXPECT_TRUE(Keys(QStringLiteral("Birds")).isEmpty());
            EXPECT_NE(Value(QStringLiteral("INDEX"), QStringLiteral("Speed")), QStringLiteral("<none>"));
        } else {
            EXPECT_EQ(Dialogs().boxes.size(), 1u);
            EXPECT_EQ(ReadBytes(SeqFile()), before);
            EXPECT_TRUE(page.isVisible());
            EXPECT_FALSE(wizard_->FormDefine->isVisible());
        }
        // Picture files are never deleted with a sequence.
        EXPECT_TRUE(QFile::exists(PictureFolder() + QStringLiteral("a.bmp")));
    }
}

TEST_F(SelActionTest, DeletingTheOnlySequenceLeavesAnEmptyIndex) {
    WriteSequenceFile("[INDEX]\nItems=1\n01=Birds\nSpeed=30\n[Birds]\nEffect=Spin|6|1\n");
    TFormSelAction &page = Open(QStringLiteral("Birds"));
    Dialogs().QueueAnswer(BoxYes);
    Click(page, "SpeedButtonDelete");
    // Items drops from 1 to 0, and the 01 key and the Birds section vanish, while Speed and the
    // CRLF line ends stay.
    EXPECT_EQ(ReadBytes(SeqFile()), "[INDEX]\r\nItems=0\r\nSpeed=30\r\n");
}

TEST_F(SelActionTest, RefusedWriteReportsItAndKeepsThePage) {
    WriteSequenceFile("[INDEX]\nItems=1\n01=Birds\nSpeed=30\n[Birds]\nEffect=Spin|6|1\n");
    SetReadOnly(SeqFile(), true);
    TFormSelAction &page = Open(QStringLiteral("Birds"));
    Dialogs().QueueAnswer(BoxYes);
    Click(page, "SpeedButtonDelete");
    // Made writable again before the assertions, since a failing ASSERT leaves the test at once
    // and would skip this.
    SetReadOnly(SeqFile(), false);
    // The question comes first and the error second. The count is asserted so that index 1 below
    // exists.
    ASSERT_EQ(Dialogs().boxes.size(), 2u);
    EXPECT_TRUE(Dialogs().boxes[1].text.startsWith(QStringLiteral("Unable to write to ")))
        << Dialogs().boxes[1].text.toStdString();
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(wizard_->FormDefine->isVisible());
}

// Built alone: each button asks for its page on the sequence, with the project's folder.
TEST_F(SelActionTest, BuiltAloneItAsksForTheSequencePages) {
    WriteSequenceFile("[INDEX]\nItems=1\n01=Birds\nSpeed=30\n[Birds]\nEffect=Spin|6|1\n");
    TFormSelAction &page = MakeAlone<TFormSelAction>();
    for (const char *button : {"SpeedButtonEdit", "SpeedButtonOrder", "SpeedButtonExit"}) {
        // Each click hides the page, so it is opened anew before the next one.
        page.OpenSequence(Project(), QStringLiteral("Birds"));
        Click(page, button);
        EXPECT_FALSE(page.isVisible()) << button;
    }
    // Requests are kept in click order. Leaving for the definition page names neither project nor
    // sequence.
    EXPECT_EQ(navigator_.requests, QStringList({"EditSequence " + Project() + " Birds",
                                                "OrderSequence " + Project() + " Birds", "ReturnToSaver"}));
}
} // namespace
} // namespace zanto::test
