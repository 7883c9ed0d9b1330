// The page frame: layout of logo and panel, captions and fonts from the catalogue, help, closing.
#include "PageHarness.h"

#include "FontUtil.h"
#include "QtDialogs.h"
#include "Starting.h"
#include "Template.h"
#include "WizError.h"
#include "WizGlobals.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <limits>

namespace zanto::test {
namespace {

// A page with extra captioned controls, for the caption rules.
class CaptionPage : public TFormTemplate {
public:
    // The second argument of a control is its tag, which picks its catalogue entry. The tags here
    // cover two digits, three digits and zero. The base class must have made PanelContainer before
    // this body runs, as the controls are its children.
    CaptionPage(Wizard &wizard, WizGlobals &globals, int pageNumber)
        : TFormTemplate(wizard, globals, QStringLiteral("CaptionPage"), pageNumber) {
        new SpeedButton("Button12", 12, PanelContainer);
        new SpeedButton("Button100", 100, PanelContainer);
        new SpeedButton("Button0", 0, PanelContainer);
        auto *label12 = new PageLabel("Label12", 12, PanelContainer);
        new PageLabel("Label100", 100, PanelContainer);
        auto *nested = new QWidget(PanelContainer);
        // Lies one level below the panel, so captions and fonts reach it only if the page looks
        // through nested children. Tag 1 also makes it a title, like LabelTitle.
        new PageLabel("NestedTitle", 1, nested);
        auto *field = new QLineEdit(PanelContainer);
        field->setObjectName("EditField");
        // Ties the label to the field, which has no caption of its own and takes its accessible
        // name from the label.
        label12->SetLabelFor(field);
    }
};

// Builds single caption pages. MakePage reads the globals anew for each page, so a test writes its
// catalogue, settings and logo before the call; later changes to those files would not show in the
// page.
class TemplateTest : public PageTest {
protected:
    // A caption page made as the program makes a page: the template's steps, then its section's texts.
    std::unique_ptr<CaptionPage> MakePage(int pageNumber, const QString &section) {
        InitGlobals();
        auto page = std::make_unique<CaptionPage>(pages_, globals_, pageNumber);
        // FormCreate comes first, as in the program. When it fails, as with a missing logo, the
        // captions are not read.
        page->FormCreate();
        page->LoadPageTexts(section);
        return page;
    }

    // Has no pages made in it; it is here because a page needs a wizard to be constructed. The
    // base class has set up globals_ by the time this member is built.
    Wizard pages_{globals_};
};

TEST_F(TemplateTest, LogoIsCentredAndPanelLiesOnItAtItsOffset) {
    struct Case {
        QSize page, logo;
        QPoint logoAt, panelAt;
    };
    // The logo is centred and the panel lies 62 right and 72 below its corner: (1024 - 640) / 2 =
    // 192 and 192 + 62 = 254. A logo wider than the page gives a negative offset rounded towards
    // zero: (1024 - 1029) / 2 = -2, and the panel starts at 60.
    const Case cases[] = {
        {{1024, 768}, {640, 480}, {192, 144}, {254, 216}},
        {{1024, 768}, {1029, 480}, {-2, 144}, {60, 216}},
        {{1920, 1080}, {640, 480}, {640, 300}, {702, 372}},
    };
    for (const Case &c : cases) {
        WriteLogo(c.logo);
        const auto made = MakePage(0, QStringLiteral("X"));
        CaptionPage &page = *made;
        page.show();
        page.setGeometry(0, 0, c.page.width(), c.page.height());
        // Lets the resize reach the page, which moves logo and panel in answer to it.
        QApplication::processEvents();
        // The expected positions hold for this page size alone, so another size ends the test
        // here.
        ASSERT_EQ(page.size(), c.page);
        EXPECT_EQ(Find<QWidget>(page, "ImageZanto")->pos(), c.logoAt) << c.logo.width();
        EXPECT_EQ(Find<QWidget>(page, "PanelContainer")->pos(), c.panelAt) << c.logo.width();
        EXPECT_TRUE(Find<QWidget>(page, "PanelContainer")->isVisible());
        EXPECT_EQ(Find<QWidget>(page, "PanelContainer")->size(), QSize(483, 365));
    }
}

TEST_F(TemplateTest, CaptionsComeFromTheSectionByTag) {
    // Keys are a letter and the tag with at least two digits: tag 2 reads B02, tag 100 reads B100.
    // The section is asked for in lower case and one key is written "b100", so lookup must ignore
    // case in both. A "|" becomes a line break.
    WriteCatalog(CatalogText("[CAPTIONS]\nL01=Two|Lines\nB02=Quit\nL02=Leave the wizard\nB12=Twelve\n"
                             "L12=Label twelve\nb100=Hundred\nL100=Label hundred\n"));
    const auto made = MakePage(0, QStringLiteral("captions"));
    CaptionPage &page = *made;
    EXPECT_EQ(TextOf(page, "LabelTitle"), QStringLiteral("Two\nLines"));
    EXPECT_EQ(TextOf(page, "SpeedButtonExit"), QStringLiteral("Quit"));
    EXPECT_EQ(TextOf(page, "LabelExit"), QStringLiteral("Leave the wizard"));
    EXPECT_EQ(TextOf(page, "Button12"), QStringLiteral("Twelve"));
    EXPECT_EQ(TextOf(page, "Label12"), QStringLiteral("Label twelve"));
    EXPECT_EQ(TextOf(page, "Button100"), QStringLiteral("Hundred"));
    EXPECT_EQ(TextOf(page, "Label100"), QStringLiteral("Label hundred"));
    EXPECT_EQ(TextOf(page, "Button0"), QStringLiteral("B ?")); // reads "B00", which is missing
    // Help has no entry in this section and falls back by itself, while its neighbours keep their
    // texts.
    EXPECT_EQ(TextOf(page, "SpeedButtonHelp"), QStringLiteral("B ?"));
    EXPECT_EQ(TextOf(page, "LabelHelp"), QStringLiteral("L ?"));
}

TEST_F(TemplateTest, ControlsAreNamedForScreenReadersByWhatAPersonReads) {
    // A "|" breaks the line on screen but must be read as a space, so "Make|it" becomes "Make it".
    WriteCatalog(CatalogText("[X]\nB02=Quit\nL02=Leave|the wizard\nL12=Saver name\nB12=Make|it\n"));
    const auto made = MakePage(0, QStringLiteral("X"));
    CaptionPage &page = *made;
    EXPECT_EQ(AccessibleName(*Find<QWidget>(page, "SpeedButtonExit")), QStringLiteral("Quit"));
    // A button's label explains it: the name comes from B02 and the description from L02.
    EXPECT_EQ(Find<QWidget>(page, "SpeedButtonExit")->accessibleDescription(),
              QStringLiteral("Leave the wizard"));
    EXPECT_EQ(AccessibleName(*Find<QWidget>(page, "Button12")), QStringLiteral("Make it"));
    EXPECT_EQ(AccessibleName(*Find<QWidget>(page, "EditField")), QStringLiteral("Saver name"));
    // The label shows the same words, but the search must return the field that a person can type
    // into.
    EXPECT_EQ(FindByAccessibleName(page, QStringLiteral("Saver name")), Find<QWidget>(page, "EditField"));
}

TEST_F(TemplateTest, MissingSectionGivesDefaultCaptions) {
    const auto made = MakePage(0, QStringLiteral("NOSUCHSECTION"));
    CaptionPage &page = *made;
    for (const char *button : {"SpeedButtonExit", "SpeedButtonHelp", "Button12", "Button0"})
        EXPECT_EQ(TextOf(page, button), QStringLiteral("B ?")) << button;
    for (const char *label : {"LabelTitle", "LabelExit", "LabelHelp", "Label100", "NestedTitle"})
        EXPECT_EQ(TextOf(page, label), QStringLiteral("L ?")) << label;
}

TEST_F(TemplateTest, FontsFollowTheControlKindAndTitleTag) {
    // Colours are written with blue first and red last, so $0000FF is red, as the check below
    // expects.
    WriteBytes(ProgramFile() + QStringLiteral(".INI"),
               CatalogText("[FONT]\nTitleFont=Liberation Serif\nTitleSize=20\nLabelSize=11\nLabelStyle=2\n"
                           "ButtonSize=13\nButtonColor=$0000FF\n"));
    const auto made = MakePage(0, QStringLiteral("X"));
    CaptionPage &page = *made;
    EXPECT_EQ(Find<QWidget>(page, "LabelTitle")->font(), ToQFont(globals_.TitleFont));
    // The title font goes by the tag and not by the object name or place: both labels with tag 1
    // get it, while Label12 gets the label font.
    EXPECT_EQ(Find<QWidget>(page, "NestedTitle")->font(), ToQFont(globals_.TitleFont));
    EXPECT_EQ(Find<QWidget>(page, "Label12")->font(), ToQFont(globals_.LabelFont));
    EXPECT_TRUE(Find<QWidget>(page, "Label12")->font().italic());
    EXPECT_EQ(Find<QWidget>(page, "Button12")->font(), ToQFont(globals_.ButtonFont));
    EXPECT_EQ(Find<QWidget>(page, "Button12")->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    // Worked out: 13 * 96 / 72 = 17.33, which becomes 17 pixels.
    EXPECT_EQ(Find<QWidget>(page, "Button12")->font().pixelSize(), 17); // 13 pt at 96 pixels per inch
}

TEST_F(TemplateTest, HelpOpensContentsOrThePageTopic) {
    WriteCatalog(CatalogText("[HELP]\nItems=3\n01=first|topic\n02=second\n03=third\n"));
    struct Case {
        int pageNumber;
        QString topic; // empty: contents
    };
    // Page numbers count topics from 1, so 2 gives the second one. With three topics, 0, -1, 4 and
    // 8 lie outside the range and open the contents. The "|" in the first topic stays as it is,
    // unlike in captions.
    const Case cases[] = {
        {0, {}}, {-1, {}}, {2, QStringLiteral("second")}, {1, QStringLiteral("first|topic")},
        {4, {}}, {8, {}}};
    for (const Case &c : cases) {
        const auto made = MakePage(c.pageNumber, QStringLiteral("X"));
        CaptionPage &page = *made;
        ASSERT_EQ(page.HelpTopics.size(), 3);
        // The recorder outlives the page, so calls from the case before are dropped.
        Dialogs().helpCalls.clear();
        page.SpeedButtonHelpClick();
        ASSERT_EQ(Dialogs().helpCalls.size(), 1u);
        EXPECT_EQ(Dialogs().helpCalls[0].topic, c.topic) << c.pageNumber;
        EXPECT_EQ(Dialogs().helpCalls[0].helpFile, ProgramFolder() + QStringLiteral("ZANTO.HLP"));
    }
}

TEST_F(TemplateTest, EditFieldsShowTheDefaultFontAndItsColour) {
    // Blue first again: $FF0000 must arrive as pure blue in the field's text colour.
    WriteBytes(ProgramFile() + QStringLiteral(".INI"),
               CatalogText("[FONT]\nDefaultFont=Liberation Sans\nDefaultSize=10\nDefaultColor=$FF0000\n"));
    const auto made = MakePage(0, QStringLiteral("X"));
    QLineEdit *field = Find<QLineEdit>(*made, "EditField");
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(field->font(), ToQFont(globals_.DefaultFont));
}

TEST_F(TemplateTest, HugeFontSizesGiveABoundedFont) {
    FontDescription font;
    font.face = QStringLiteral("Liberation Serif");
    // The lowest int is the hard case, since its sign cannot be flipped within an int. It has to
    // end at the same bound of 4096 pixels as the others.
    for (const int height : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -100000}) {
        font.height = height;
        EXPECT_EQ(ToQFont(font).pixelSize(), 4096) << height;
    }
    // With no height given, the size in points is put to the same bound.
    font.height = 0;
    font.size = std::numeric_limits<int>::max();
    EXPECT_LE(ToQFont(font).pointSize(), 4096);
}

TEST_F(TemplateTest, HugeHelpCountReadsOnlyTheTopicsThere) {
    // The count is the largest int, so neither the work nor the memory may follow it. The three
    // entries present are the whole result.
    WriteCatalog(CatalogText("[HELP]\nItems=2147483647\n01=one\n02=two\n03=three\n"));
    const auto made = MakePage(3, QStringLiteral("X"));
    EXPECT_EQ(made->HelpTopics,
              (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
}

TEST_F(TemplateTest, MissingHelpFileIsNamedInAnErrorNotABlankWindow) {
    // The real dialogs are used here in place of the fixture's recorder, because the file check is
    // theirs.
    QtDialogs real;
    const QString helpFile = ProgramFolder() + QStringLiteral("ZANTO.HLP");
    EXPECT_EQ(ErrorOf([&] { real.ShowHelpContents(helpFile); }),
              QStringLiteral("Cannot find the help file \"%1\"").arg(helpFile));
    // In the catalogue's language.
    real.SetTexts({QStringLiteral("ZANTO-Assistent"), QStringLiteral("Hilfe"),
                   QStringLiteral("Die Hilfedatei %s fehlt")});
    EXPECT_EQ(ErrorOf([&] { real.ShowHelpTopic(helpFile, QStringLiteral("x")); }),
              QStringLiteral("Die Hilfedatei %1 fehlt").arg(helpFile));
    // The check must come before a window is made, or a blank viewer would be left behind the
    // error.
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_NE(window->objectName(), QStringLiteral("HelpViewer"));
    // With the file in place the same call succeeds, which shows that the errors above came from
    // its absence.
    WriteBytes(helpFile, "<html><body><a name=\"x\">x</a></body></html>");
    EXPECT_EQ(ErrorOf([&] { real.ShowHelpTopic(helpFile, QStringLiteral("x")); }),
              QStringLiteral("<no error>"));
    // The successful call opened a help window, which must not stay for later tests.
    real.CloseHelp();
}

TEST_F(TemplateTest, HelpTopicsStayEmptyWithoutAValidCount) {
    // Empty, zero, negative and not a number: each gives no topics, even though entry 01 exists.
    for (const char *items : {"", "0", "-2", "x"}) {
        // The count is appended last and so still falls under [HELP], the one section in the text.
        WriteCatalog(CatalogText("[HELP]\n01=first\n") + "Items=" + items + "\r\n");
        const auto made = MakePage(1, QStringLiteral("X"));
        CaptionPage &page = *made;
        EXPECT_TRUE(page.HelpTopics.isEmpty()) << items;
    }
}

TEST_F(TemplateTest, MissingCatalogShowsItsBoxAndEndsWithCodeOne) {
    RemoveCatalog();
    InitGlobals();
    // Made by hand and not through StartWizard, so that ProgramExit thrown by CreatePages reaches
    // this test.
    Wizard wizard(globals_);
    try {
        wizard.CreatePages();
        FAIL() << "the program went on without a catalogue";
    } catch (const ProgramExit &exit) {
        EXPECT_EQ(exit.code, 1);
    }
    ASSERT_EQ(Dialogs().boxes.size(), 1u);
    const BoxRequest &box = Dialogs().boxes[0];
    EXPECT_EQ(box.caption, QStringLiteral("Error!"));
    EXPECT_EQ(box.text, QStringLiteral("File \"%1ZANTOWiz.MSG\"\rNot found!").arg(ProgramFolder()));
    EXPECT_EQ(box.icon, BoxIcon::None);
    EXPECT_EQ(box.buttons, unsigned(BoxOk));
    ASSERT_EQ(wizard.Pages().size(), 1u); // stopped while the start page was made
    EXPECT_FALSE(wizard.Pages()[0]->isVisible());
}

TEST_F(TemplateTest, MissingLogoStopsEachPageCreationWithAnErrorBox) {
    RemoveLogo();
    Wizard &wizard = StartWizard();
    // Unlike a missing catalogue, a missing logo does not end the program: the failure of one page
    // is reported and the next is still tried.
    ASSERT_EQ(Dialogs().boxes.size(), 10u); // one for every page
    for (const BoxRequest &box : Dialogs().boxes) {
        EXPECT_EQ(box.caption, QStringLiteral("ZANTO Wizard"));
        EXPECT_EQ(box.icon, BoxIcon::Error);
        EXPECT_TRUE(box.text.contains(QStringLiteral("ZANTOWiz.BMP")));
        EXPECT_TRUE(box.text.endsWith(QLatin1Char('.')));
    }
    // Creation stopped before the captions were read.
    EXPECT_TRUE(TextOf(*wizard.FormStarting, "LabelTitle").isEmpty());
}

TEST_F(TemplateTest, ClosingTheStartPageEndsTheProgramAndClosesHelp) {
    Wizard &wizard = StartWizard();
    wizard.FormStarting->ShowPage();
    Click(*wizard.FormStarting, "SpeedButtonHelp");
    // Without this the last check would also pass if help had never opened.
    ASSERT_TRUE(Dialogs().helpOpen);
    // Queued so that the close happens inside exec(). A quit requested before the loop runs would
    // be lost and the loop would go on.
    QTimer::singleShot(0, wizard.FormStarting, [&wizard] { wizard.FormStarting->close(); });
    QTimer guard;
    guard.setSingleShot(true);
    bool timedOut = false;
    // Ends the loop with code 2 if the close does not, so a failure shows as a wrong code after
    // ten seconds and not as a hang.
    QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(2);
    });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timedOut) << "closing the start page did not end the message loop";
    EXPECT_FALSE(wizard.FormStarting->isVisible());
    EXPECT_FALSE(Dialogs().helpOpen);
}

TEST_F(TemplateTest, QuitOnTheStartPageEndsTheMessageLoop) {
    Wizard &wizard = StartWizard();
    wizard.FormStarting->ShowPage();
    // Takes the button's way out, where the test above closes the window. It is queued for the
    // same reason: the loop must be running when the quit comes.
    QTimer::singleShot(0, wizard.FormStarting, [&wizard] { Click(*wizard.FormStarting, "SpeedButtonExit"); });
    // The guard dies with the test, so it can never end a later test's event loops.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
}

} // namespace
} // namespace zanto::test
