// The new saver, selection and definition pages by keyboard: Tab visits every control from top to
// bottom, and each is named for a screen reader by its caption or the label beside it.
#include "SaverPages.h"

#include "Define.h"
#include "DirSel.h"
#include "Edit.h"
#include "Install.h"
#include "New.h"
#include "Order.h"
#include "QtDialogs.h"
#include "SelAction.h"
#include "Select.h"
#include "Starting.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStyleOption>
#include <QTest>
#include <functional>
#include <map>
#include <vector>

namespace zanto::test {
namespace {

class KeyboardTest : public SaverPageTest {
protected:
    struct OpenedPage {
        TFormTemplate *page;
        std::function<void()> open;
    };
    // Every page with the call that opens it, for the saver "Birds" and its sequence "Flowers"
    // (made here), the start page first.
    std::vector<OpenedPage> EveryPage() {
        MakeProject(QStringLiteral("Birds"), QStringLiteral("birds"), {QStringLiteral("Flowers")});
        const QString project = Project(QStringLiteral("Birds"));
        const QString flowers = QStringLiteral("Flowers");
        return {
            {wizard_->FormStarting, [this] { wizard_->FormStarting->ShowPage(); }},
            {wizard_->FormNew, [this] { wizard_->FormNew->ShowBlank(); }},
            {wizard_->FormSelectSaver, [this] { wizard_->FormSelectSaver->ShowSavers(); }},
            {wizard_->FormDefine,
             [this] { wizard_->FormDefine->OpenSaver(wizard_->FormStarting, QStringLiteral("Birds")); }},
            {wizard_->FormSelAction, [=, this] { wizard_->FormSelAction->OpenSequence(project, flowers); }},
            {wizard_->FormEdit, [=, this] { wizard_->FormEdit->OpenSequence(project, flowers); }},
            {wizard_->FormOrderBMP, [=, this] { wizard_->FormOrderBMP->OpenSequence(project, flowers); }},
            {wizard_->FormInstall, [this] { wizard_->FormInstall->ShowSavers(); }},
            {wizard_->FormDirSelect, [this] { wizard_->FormDirSelect->OpenFor(); }},
        };
    }
};

// What a screen reader reads for a control. A list is named by the label that stands for it.
QString ReaderName(QWidget &control) {
    // Qt owns the returned interface, so it is not deleted here. A control without one yields an
    // empty name, which then fails the comparison in the test.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&control);
    if (!accessible)
        return {};
    if (qobject_cast<QComboBox *>(&control)) {
        // Qt gives relations as pairs of interface and relation flags, and the first label's own
        // Name is taken. A combo box that no label stands for gives an empty string, so front() is
        // never called on an empty list.
        const auto labels = accessible->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.front().first->text(QAccessible::Name);
    }
    return accessible->text(QAccessible::Name);
}

// Returns the combo box itself when the focus sits in a direct child of it, so callers can compare
// against the object name the page gave the combo box. The result is null when no widget has the
// focus.
QWidget *FocusedControl() {
    QWidget *focused = QApplication::focusWidget();
    if (focused && qobject_cast<QComboBox *>(focused->parentWidget()))
        return focused->parentWidget(); // the text field of a combo box
    return focused;
}

TEST_F(KeyboardTest, TabVisitsEveryControlInOrderAndEachHasTheNameAPersonReads) {
    StartWizard();
    MakeProject(QStringLiteral("Birds"), QStringLiteral("birds"), {QStringLiteral("Flowers")});
    struct Control {
        const char *name;
        const char *accessibleName;
    };
    struct Case {
        TFormTemplate *page;
        std::function<void()> open;
        std::vector<Control> order;
    };
    const std::vector<Case> cases = {
        {wizard_->FormNew,
         [this] { wizard_->FormNew->ShowBlank(); },
         {{"EditComment", "Comment:"},
          {"EditSaverName", "Name of the saver:"},
          {"SpeedButtonDefine", "Create"},
          {"SpeedButtonHelp", "Help"},
          {"SpeedButtonExit", "Back"}}},
        {wizard_->FormSelectSaver,
         [this] { wizard_->FormSelectSaver->ShowSavers(); },
         {{"ComboBoxSaverName", "Saver:"},
          {"SpeedButtonDefine", "Open"},
          {"SpeedButtonDel", "Delete"},
          {"SpeedButtonHelp", "Help"},
          {"SpeedButtonExit", "Back"},
          {"EditComment", "Its comment:"}}},
        {wizard_->FormDefine,
         [this] { wizard_->FormDefine->OpenSaver(wizard_->FormStarting, QStringLiteral("Birds")); },
         {{"ComboBoxSelect", "Sequence:"},
          {"EditComment", "Saver comment:"},
          {"SpeedButtonEdit", "Open sequence"},
          {"SpeedButtonPlay", "Preview"},
          {"SpeedButtonHelp", "Help"},
          {"SpeedButtonExit", "Back"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page->objectName().toStdString());
        c.open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.page));
        for (const Control &control : c.order) {
            QWidget *widget = Find<QWidget>(*c.page, control.name);
            EXPECT_EQ(ReaderName(*widget), QString::fromUtf8(control.accessibleName)) << control.name;
            if (!qobject_cast<QComboBox *>(widget)) {
                EXPECT_EQ(FindByAccessibleName(*c.page, QString::fromUtf8(control.accessibleName)), widget)
                    << control.name;
            }
        }
        // The page opens with its first control focused; Tab goes round the rest and back.
        QStringList visited;
        for (std::size_t i = 0; i <= c.order.size(); ++i) {
            QWidget *focused = FocusedControl();
            visited << (focused ? focused->objectName() : QStringLiteral("<none>"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QStringList expected;
        for (const Control &control : c.order)
            expected << QString::fromLatin1(control.name);
        expected << expected.front();
        EXPECT_EQ(visited, expected);
        c.page->hide();
    }
}

TEST_F(KeyboardTest, EveryPageOpensWithAMarkOnItsFocusedControl) {
    StartWizard();
    // The control that must hold the focus; a page not named here: any of its own.
    const std::map<QString, QString> focusedOn = {
        {QStringLiteral("FormStarting"), QStringLiteral("SpeedButtonNew")},
        {QStringLiteral("FormNew"), QStringLiteral("EditComment")},
        {QStringLiteral("FormSelectSaver"), QStringLiteral("ComboBoxSaverName")},
        {QStringLiteral("FormDefine"), QStringLiteral("ComboBoxSelect")},
        {QStringLiteral("FormEdit"), QStringLiteral("SpeedButtonBrowseBMP")},
        {QStringLiteral("FormInstall"), QStringLiteral("ComboBoxSaverName")},
        {QStringLiteral("FormDirSelect"), QStringLiteral("DirectoryListBox1")},
    };
    const std::vector<OpenedPage> pages = EveryPage();
    ASSERT_EQ(pages.size(), focusedOn.size() + 2);
    for (const OpenedPage &c : pages) {
        SCOPED_TRACE(c.page->objectName().toStdString());
        c.open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.page));
        QWidget *focused = FocusedControl();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(c.page->isAncestorOf(focused));
        if (const auto named = focusedOn.find(c.page->objectName()); named != focusedOn.end()) {
            EXPECT_EQ(focused->objectName(), named->second);
        }
        // What the style is told when it draws the control: focused, and by keyboard, so it marks it.
        QStyleOption option;
        option.initFrom(QApplication::focusWidget());
        EXPECT_TRUE(option.state & QStyle::State_HasFocus);
        EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange);
        c.page->hide();
    }
}

// Enter presses the focused button, Escape does what the page's exit button does, on every page;
// the start page, whose exit button ends the program, stays.
TEST_F(KeyboardTest, EnterPressesTheFocusedButtonAndEscapeLeavesEveryPage) {
    StartWizard();
    for (const OpenedPage &c : EveryPage()) {
        SCOPED_TRACE(c.page->objectName().toStdString());
        const bool leftByEscape = c.page != wizard_->FormStarting;
        c.open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.page));
        QWidget *help = Find<QWidget>(*c.page, "SpeedButtonHelp");
        help->setFocus();
        Dialogs().helpCalls.clear();
        QTest::keyClick(help, Qt::Key_Return);
        EXPECT_EQ(Dialogs().helpCalls.size(), 1u);
        Dialogs().helpCalls.clear();
        QTest::keyClick(help, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(Dialogs().helpCalls.size(), 1u);
        // Escape from the control the page opens with, unless that is a field whose key rule
        // takes Escape for itself (the new saver page's fields empty themselves).
        c.open();
        QWidget *focused = QApplication::focusWidget();
        if (qobject_cast<QLineEdit *>(focused) && c.page == wizard_->FormNew)
            focused = help;
        QTest::keyClick(focused, Qt::Key_Escape);
        EXPECT_EQ(c.page->isVisible(), !leftByEscape) << focused->objectName().toStdString();
        if (!leftByEscape)
            c.page->hide();
    }
}

TEST_F(KeyboardTest, EscapeClosesTheHelpWindow) {
    const QString helpFile = ProgramFolder() + QStringLiteral("ZANTO.HLP");
    WriteBytes(helpFile, "<html><body><a name=\"x\">x</a></body></html>");
    QtDialogs real;
    real.ShowHelpTopic(helpFile, QStringLiteral("x"));
    QWidget *viewer = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("HelpViewer"))
            viewer = window;
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isVisible());
    real.CloseHelp();
}

} // namespace
} // namespace zanto::test
