// The start page and the way pages open and leave one another.
#include "PageHarness.h"

#include "CopyDir.h"
#include "Define.h"
#include "DirSel.h"
#include "Edit.h"
#include "Install.h"
#include "Instance.h"
#include "New.h"
#include "Order.h"
#include "SelAction.h"
#include "Select.h"
#include "Starting.h"
#include "WizError.h"
#include "WizGlobals.h"

#include <QApplication>
#include <QTest>

namespace zanto::test {
namespace {

// Exercises how the wizard makes its pages, shows them and swaps one for another. Tests that need
// a whole wizard get it from the fixture, then press buttons by object name and check which pages
// are visible. Message boxes are recorded in Dialogs(), so an empty list there means the wizard
// stayed quiet. A test that wants its own catalogue has to write it before StartWizard, because
// captions are read while the pages are made. The last test builds the start page alone and checks
// what it asks of the navigator.
class StartingTest : public PageTest {};

TEST_F(StartingTest, ButtonsStandInOneColumnWithTheirLabels) {
    Wizard &wizard = StartWizard();
    QWidget &page = *wizard.FormStarting;
    const char *column[][2] = {{"SpeedButtonNew", "LabelNew"},
                               {"SpeedButtonEdit", "LabelEdit"},
                               {"SpeedButtonInstall", "LabelInstall"},
                               {"SpeedButtonHelp", "LabelHelp"},
                               {"SpeedButtonExit", "LabelExit"}};
    // With -1 the first button must lie at y 44 or lower on the panel. After that a button at 44
    // fills rows 44 to 88, so the next one passes from 89 on: they may touch but not overlap.
    int lastY = -1;
    for (const auto &row : column) {
        QWidget *button = Find<QWidget>(page, row[0]);
        QWidget *label = Find<QWidget>(page, row[1]);
        EXPECT_EQ(button->size(), QSize(125, 45)) << row[0];
        EXPECT_EQ(label->size(), QSize(293, 45)) << row[1];
        EXPECT_EQ(button->x(), Find<QWidget>(page, "SpeedButtonExit")->x()) << row[0];
        EXPECT_EQ(label->y(), button->y()) << row[1];
        // The button's last pixel column is x + width - 1, so a label may start directly beside
        // it: a button at x 10 ends at column 134 and its label may begin at 135.
        EXPECT_GT(label->x(), button->x() + button->width() - 1) << row[1];
        EXPECT_LE(label->x() + label->width(), 483) << row[1];
        EXPECT_GT(button->y(), lastY + 44) << row[0];
        lastY = button->y();
    }
    // The panel is 483 by 365, so the last button, 45 high, may start no lower than y 320.
    EXPECT_LE(lastY + 45, 365);
}

TEST_F(StartingTest, CatalogWithoutTheSectionShowsDefaults) {
    // The entry stands under a foreign section, so its text must not turn up on any button of the
    // start page.
    WriteCatalog(CatalogText("[OTHER]\nB04=x\n"));
    Wizard &wizard = StartWizard();
    for (const char *button :
         {"SpeedButtonNew", "SpeedButtonEdit", "SpeedButtonInstall", "SpeedButtonHelp", "SpeedButtonExit"})
        EXPECT_EQ(TextOf(*wizard.FormStarting, button), QStringLiteral("B ?")) << button;
    for (const char *label :
         {"LabelTitle", "LabelNew", "LabelEdit", "LabelInstall", "LabelHelp", "LabelExit"})
        EXPECT_EQ(TextOf(*wizard.FormStarting, label), QStringLiteral("L ?")) << label;
    // A missing section is not an error to the user: the defaults stand in without a message.
    EXPECT_TRUE(Dialogs().boxes.empty());
}

TEST_F(StartingTest, EmptyCatalogStartsWithDefaultCaptions) {
    // An empty catalogue differs from a missing one, which ends the program with code 1 (see
    // TemplateTest).
    WriteCatalog(QByteArray());
    Wizard &wizard = StartWizard();
    EXPECT_TRUE(Dialogs().boxes.empty());
    for (TFormTemplate *page : wizard.Pages()) {
        EXPECT_EQ(TextOf(*page, "SpeedButtonExit"), QStringLiteral("B ?"))
            << page->objectName().toStdString();
        EXPECT_EQ(TextOf(*page, "LabelTitle"), QStringLiteral("L ?")) << page->objectName().toStdString();
    }
    // Messages outside the pages fall back to a bare "?", without the "B" or "L" that marks a
    // button or label caption.
    EXPECT_EQ(globals_.MsgDone, QStringLiteral("?"));
}

TEST_F(StartingTest, PagesAreCreatedOnceHiddenInStartUpOrder) {
    Wizard &wizard = StartWizard();
    QStringList classes;
    for (TFormTemplate *page : wizard.Pages()) {
        classes << page->objectName();
        EXPECT_FALSE(page->isVisible());
    }
    // The order matters beyond this check: the page numbers below are matched to the pages by
    // position.
    EXPECT_EQ(classes, QStringList({"TFormStarting", "TFormNew", "TFormDefine", "TFormSelectSaver",
                                    "TFormEdit", "TFormInstall", "TFormCopyDir", "TFormSelAction",
                                    "TFormOrderBMP", "TFormDirSelect"}));
    // The number picks the page's help topic, and 0 opens the contents. TFormNew, second in the
    // list, has 2 and so asks for topic 02.
    const int pageNumbers[] = {0, 2, 5, 0, 3, 7, 0, 0, 4, 8};
    for (size_t i = 0; i < wizard.Pages().size(); ++i)
        EXPECT_EQ(wizard.Pages()[i]->PageNumber(), pageNumbers[i]) << classes[int(i)].toStdString();
}

TEST_F(StartingTest, TheOtherPagesAreMadeAfterTheStartPagesFirstPaintOrWhenAButtonNeedsThem) {
    struct Case {
        const char *label;
        bool clickAtOnce; // New pressed before the start page was ever drawn
    };
    for (const Case c : {Case{"after the first paint", false}, Case{"New at once", true}}) {
        SCOPED_TRACE(c.label);
        // Each round starts from freshly read globals and a new wizard, since the other pages can
        // be made just once per wizard.
        InitGlobals();
        wizard_ = std::make_unique<Wizard>(globals_);
        wizard_->CreateStartPage();
        ASSERT_EQ(wizard_->Pages().size(), 1u);
        EXPECT_EQ(wizard_->FormNew, nullptr);
        // The work held back for the other pages runs once, before the first of them is made.
        std::vector<size_t> pagesWhenRun;
        // Recording the page count tells two things at once: a single entry means the work ran
        // once, and its value 1 means that only the start page existed then.
        wizard_->RunBeforeOtherPages([&] { pagesWhenRun.push_back(wizard_->Pages().size()); });
        wizard_->CreateOtherPagesAfterFirstPaint();
        if (c.clickAtOnce) {
            // The start page has not been shown, so no paint can have triggered the creation. The
            // click itself must make the other pages before it opens one of them.
            wizard_->FormStarting->findChild<QAbstractButton *>("SpeedButtonNew")->click();
            ASSERT_NE(wizard_->FormNew, nullptr);
            EXPECT_TRUE(wizard_->FormNew->isVisible());
        } else {
            wizard_->FormStarting->ShowPage();
            // Painting needs the event loop, which qWaitFor keeps running. FormDirSelect is the
            // last page in creation order, so once it is set the others exist too.
            EXPECT_TRUE(QTest::qWaitFor([this] { return wizard_->FormDirSelect != nullptr; }));
        }
        EXPECT_EQ(wizard_->Pages().size(), 10u);
        // Made once: a later paint or a button makes no second set.
        wizard_->FormStarting->repaint();
        QTest::qWait(20);
        EXPECT_EQ(wizard_->Pages().size(), 10u);
        EXPECT_EQ(pagesWhenRun, std::vector<size_t>{1u});
        // The wizard goes before the next round calls InitGlobals on the globals it was built
        // with.
        wizard_.reset();
    }
}

TEST_F(StartingTest, WorkHeldBackForTheOtherPagesThatFailsIsReportedAndThePagesAreStillMade) {
    InitGlobals();
    wizard_ = std::make_unique<Wizard>(globals_);
    wizard_->CreateStartPage();
    wizard_->RunBeforeOtherPages([] { throw WizError(QStringLiteral("Unable to write to x")); });
    // EnsureOtherPages catches the error of the held-back work and turns it into a box, then makes
    // the nine remaining pages and returns true.
    EXPECT_TRUE(wizard_->EnsureOtherPages());
    EXPECT_EQ(wizard_->Pages().size(), 10u);
    ASSERT_EQ(Dialogs().boxes.size(), 1u);
    // The box ends the error text with a full stop that the thrown text does not have.
    EXPECT_EQ(Dialogs().boxes[0].text, QStringLiteral("Unable to write to x."));
}

TEST_F(StartingTest, TaskPagesOpenAndTheirQuitComesBack) {
    Wizard &wizard = StartWizard();
    struct Case {
        const char *button;
        TFormTemplate *page;
    };
    // Edit leads to the saver selection, not to FormEdit. New comes a second time at the end to
    // show that a page can be reopened after it was left and others were used.
    const Case cases[] = {{"SpeedButtonNew", wizard.FormNew},
                          {"SpeedButtonEdit", wizard.FormSelectSaver},
                          {"SpeedButtonInstall", wizard.FormInstall},
                          {"SpeedButtonNew", wizard.FormNew}};
    wizard.FormStarting->ShowPage();
    for (const Case &c : cases) {
        Click(*wizard.FormStarting, c.button);
        EXPECT_TRUE(c.page->isVisible()) << c.button;
        EXPECT_FALSE(wizard.FormStarting->isVisible()) << c.button;
        Click(*c.page, "SpeedButtonExit");
        EXPECT_FALSE(c.page->isVisible()) << c.button;
        EXPECT_TRUE(wizard.FormStarting->isVisible()) << c.button;
    }
}

TEST_F(StartingTest, SequencePagesReturnToTheDefinitionPageAndItToItsCaller) {
    Wizard &wizard = StartWizard();
    wizard.FormSelectSaver->ShowPage();
    // The first argument is the caller, the page that the definition page shows again when it is
    // left.
    wizard.FormDefine->OpenSaver(wizard.FormSelectSaver, QStringLiteral("Birds"));
    wizard.FormSelectSaver->hide();
    // The list type is spelled out because the three pages have different classes, from which a
    // braced list cannot deduce one element type.
    for (auto *page :
         std::initializer_list<TFormTemplate *>{wizard.FormSelAction, wizard.FormEdit, wizard.FormOrderBMP}) {
        page->ShowPage();
        // Quitting the previous page showed the definition page again. Hiding it here makes its
        // later visibility the result of this round's click.
        wizard.FormDefine->hide();
        Click(*page, "SpeedButtonExit");
        EXPECT_FALSE(page->isVisible()) << page->objectName().toStdString();
        EXPECT_TRUE(wizard.FormDefine->isVisible()) << page->objectName().toStdString();
    }
    Click(*wizard.FormDefine, "SpeedButtonExit");
    EXPECT_FALSE(wizard.FormDefine->isVisible());
    EXPECT_TRUE(wizard.FormSelectSaver->isVisible());
}

TEST_F(StartingTest, CopyPageStopAsksNothingWithoutACopyAndThePageNeverCloses) {
    Wizard &wizard = StartWizard();
    wizard.FormCopyDir->ShowPage();
    // The stop's question while a copy runs is tested with the install pages.
    Click(*wizard.FormCopyDir, "SpeedButtonExit");
    EXPECT_TRUE(Dialogs().boxes.empty());
    wizard.FormCopyDir->close();
    // This covers the stop button as well as close(): neither may take the page away.
    EXPECT_TRUE(wizard.FormCopyDir->isVisible());
}

TEST_F(StartingTest, ActivationBringsTheShownPageForwardAndKeepsTheStartPageHidden) {
    Wizard &wizard = StartWizard();
    wizard.FormStarting->ShowPage();
    Click(*wizard.FormStarting, "SpeedButtonInstall");
    // Bringing the wizard forward must pick the page in use. Showing the start page here would
    // leave two pages open at once.
    wizard.BringToFront();
    EXPECT_TRUE(wizard.FormInstall->isVisible());
    EXPECT_FALSE(wizard.FormStarting->isVisible());

    wizard.FormInstall->hide();
    wizard.BringToFront(); // nothing shown: the start page comes back
    EXPECT_TRUE(wizard.FormStarting->isVisible());
}

} // namespace
} // namespace zanto::test

namespace zanto::test {
namespace {

TEST(ListBoxHasSelectionTest, NeedsItemsAndASelectedOne) {
    QListWidget list;
    EXPECT_FALSE(ListBoxHasSelection(list));
    list.addItems({QStringLiteral("a.bmp"), QStringLiteral("b.bmp")});
    // Sets the state explicitly, so the check does not depend on what the list does with its
    // current row when items are added.
    list.setCurrentRow(-1);
    EXPECT_FALSE(ListBoxHasSelection(list)); // items, nothing selected
    list.setCurrentRow(1);
    EXPECT_TRUE(ListBoxHasSelection(list));
    list.clear();
    EXPECT_FALSE(ListBoxHasSelection(list));
}

// Built alone: each button asks for its task page and leaves the start page only when it opened.
TEST_F(StartingTest, BuiltAloneItAsksForEachTaskPage) {
    TFormStarting &page = MakeAlone<TFormStarting>();
    for (bool made : {true, false}) {
        // Decides whether a request succeeds. When it is false the page must stay, or the user
        // would be left with no window.
        navigator_.pagesMade = made;
        for (const auto &[button, request] :
             {std::pair{"SpeedButtonNew", "ShowNewSaver"}, std::pair{"SpeedButtonEdit", "ShowSaverSelection"},
              std::pair{"SpeedButtonInstall", "ShowInstall"}}) {
            // Requests pile up in the navigator, so they are cleared to compare this click alone.
            navigator_.requests.clear();
            // A successful request in the round before has hidden the page, so it is shown anew.
            page.ShowPage();
            Click(page, button);
            EXPECT_EQ(navigator_.requests, QStringList({request})) << button;
            EXPECT_EQ(page.isVisible(), !made) << button;
        }
    }
}
} // namespace
} // namespace zanto::test
