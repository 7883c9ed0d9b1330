// Every text of every page fits its control, with each shipped catalogue and the shipped fonts: no
// caption cut off, no label running into another control.
#include "PageHarness.h"

#include "Edit.h"
#include "Order.h"
#include "SelAction.h"
#include "Select.h"
#include "Starting.h"
#include "Template.h"
#include "WizError.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

namespace zanto::test {
namespace {

// The room a label's text needs, wrapped when the label wraps (a word longer than a line counts whole).
QSize LabelTextSize(const QLabel &label) {
    // The sizes are measured in the label's own font, so a label with a larger or bolder font
    // needs more room than its neighbours for the same text.
    const QFontMetrics metrics(label.font());
    const QRect room = label.contentsRect();
    // Without wrapping the text keeps its own line breaks, and each of them adds a line to the
    // height.
    if (!label.wordWrap())
        return metrics.size(0, label.text());
    // Word wrap breaks between words only, so a long word sticks out of its line. The widest word
    // is therefore measured apart from the wrapped block.
    int widestWord = 0;
    for (const QString &word :
         label.text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
    // The width is the label's real one, and the height is far more than a text needs, so the
    // result is the height this text takes at this width.
    const QRect wrapped =
        metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label.text());
    // With a room 100 wide and one word 130 wide, the width returned is at least 130, and the
    // caller reports the label even if its height is enough.
    return {std::max(widestWord, wrapped.width()), wrapped.height()};
}

// What does not fit on one page, one line for each control.
QStringList Misfits(QWidget &page) {
    // Only visible controls are measured, so the page must be shown before the call. On a hidden
    // page every control is skipped and the list comes back empty.
    QStringList misfits;
    const auto report = [&misfits](const QWidget &control, const QString &text, QSize need, QSize room) {
        misfits.append(
            QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
                .arg(control.objectName(), QString(text).replace(QLatin1Char('\n'), QLatin1Char('|')))
                .arg(need.width())
                .arg(need.height())
                .arg(room.width())
                .arg(room.height()));
    };
    // Labels and buttons are gathered here for the overlap check at the end. Group boxes stay out
    // of it.
    QList<QWidget *> shown;
    for (QLabel *label : page.findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        shown.append(label);
        const QSize need = LabelTextSize(*label);
        const QSize room = label->contentsRect().size();
        if (need.width() > room.width() || need.height() > room.height())
            report(*label, label->text(), need, room);
    }
    for (QAbstractButton *button : page.findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        shown.append(button);
        // The size hint counts the style's margins and an icon as well as the text, so a button
        // smaller than its hint is reported.
        QSize need = button->sizeHint();
        QSize room = button->size();
        // A radio button's text stands beside its mark: it needs its own room there.
        if (auto *radio = qobject_cast<QRadioButton *>(button)) {
            QStyleOptionButton option;
            option.initFrom(radio);
            // The mnemonic flag leaves the ampersand of a shortcut out of the width, since it is
            // drawn as an underline.
            need = QFontMetrics(radio->font()).size(Qt::TextShowMnemonic, radio->text());
            room = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio).size();
        }
        if (need.width() > room.width() || need.height() > room.height())
            report(*button, button->text(), need, room);
    }
    for (QGroupBox *group : page.findChildren<QGroupBox *>()) {
        if (!group->isVisible() || group->title().isEmpty())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect title =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        // The title starts some way in from the frame. With a start at 9 and a text 100 wide it
        // ends at 109, so the box must be at least 109 wide.
        const int need = title.left() + QFontMetrics(group->font()).horizontalAdvance(group->title());
        if (need > group->width())
            report(*group, group->title(), {need, title.height()}, group->size());
    }
    // Controls side by side on one parent must not cover one another.
    for (int i = 0; i < shown.size(); ++i) {
        for (int j = i + 1; j < shown.size(); ++j) {
            QWidget *a = shown[i];
            QWidget *b = shown[j];
            // Geometry is relative to the parent, so only controls of the same parent can be
            // compared. Controls that merely touch share no pixel and pass.
            if (a->parentWidget() == b->parentWidget() && a->geometry().intersects(b->geometry()))
                misfits.append(QStringLiteral("%1 covers %2").arg(a->objectName(), b->objectName()));
        }
    }
    return misfits;
}

class TextFitTest : public PageTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(TextFitTest, EveryTextFitsItsControlOnEveryPage) {
    const QString data = QStringLiteral(ZANTO_DATA_SOURCE_DIR);
    const QString language = QString::fromLatin1(GetParam());
    // The catalogue and the settings are put in place before the wizard starts.
    WriteCatalog(ReadBytes(data + QLatin1Char('/') + language + QStringLiteral("/ZANTOWiz.MSG")));
    WriteBytes(ProgramFile() + QStringLiteral(".INI"), ReadBytes(data + QStringLiteral("/ZANTOWiz.INI")));
    StartWizard();
    for (TFormTemplate *page : wizard_->Pages()) {
        SCOPED_TRACE(page->objectName().toStdString());
        page->ShowPage();
        const QStringList misfits = Misfits(*page);
        // An expectation, not an assertion, so the pages after a bad one are still checked in the
        // same run.
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join(QLatin1Char('\n')).toStdString();
        page->hide();
    }
}

// The shipped texts say what they are about: the delete questions name the saver and the sequence, the error
// report carries the program's title of that language, the caption menu names the order page by its title,
// and the Show button names the options that are on in full.
TEST_P(TextFitTest, ShippedTextsNameTheSaverThePageAndTheProgramAsTheWindowDoes) {
    const QString data = QStringLiteral(ZANTO_DATA_SOURCE_DIR);
    const QString language = QString::fromLatin1(GetParam());
    WriteCatalog(ReadBytes(data + QLatin1Char('/') + language + QStringLiteral("/ZANTOWiz.MSG")));
    WriteBytes(ProgramFile() + QStringLiteral(".INI"), ReadBytes(data + QStringLiteral("/ZANTOWiz.INI")));
    MakeFolder(ProgramFolder() + QStringLiteral("Birds/ZANTO"));
    StartWizard();
    const WizGlobals &globals = Globals();

    wizard_->FormSelectSaver->ShowSavers();
    Dialogs().QueueAnswer(BoxNo);
    Click(*wizard_->FormSelectSaver, "SpeedButtonDel");
    ASSERT_EQ(Dialogs().boxes.size(), 1u);
    EXPECT_TRUE(Dialogs().boxes[0].text.contains(QStringLiteral("Birds")))
        << Dialogs().boxes[0].text.toStdString();
    wizard_->FormSelectSaver->hide();
    // ...and the sequence's delete question names the sequence.
    wizard_->FormSelAction->OpenSequence(ProgramFolder() + QStringLiteral("Birds/"),
                                         QStringLiteral("Summer"));
    Dialogs().QueueAnswer(BoxNo);
    Click(*wizard_->FormSelAction, "SpeedButtonDelete");
    ASSERT_EQ(Dialogs().boxes.size(), 2u);
    EXPECT_TRUE(Dialogs().boxes[1].text.contains(QStringLiteral("Summer")))
        << Dialogs().boxes[1].text.toStdString();
    wizard_->FormSelAction->hide();

    wizard_->FormStarting->Handle([] { throw WizError(QStringLiteral("x")); });
    EXPECT_EQ(Dialogs().boxes.back().caption, globals.MsgTitle);
    EXPECT_EQ(wizard_->FormStarting->windowTitle(), globals.MsgTitle);

    TFormEdit &edit = *wizard_->FormEdit;
    const QString orderTitle = Find<QLabel>(*wizard_->FormOrderBMP, "LabelTitle")->text();
    EXPECT_TRUE(edit.findChild<QAction *>(QStringLiteral("ActionCaptionWords"))->text().contains(orderTitle));
    for (const char *option : {"ActionShuffle", "ActionPanZoom", "ActionCaptionDate"})
        edit.findChild<QAction *>(QString::fromLatin1(option))->setChecked(true);
    auto *show = Find<QAbstractButton>(edit, "SpeedButtonShow");
    EXPECT_EQ(show->text(), show->accessibleName()) << "cut: " << show->text().toStdString();
    EXPECT_GT(show->text().size(), 20);
}

// Each value is the name of a catalogue folder under the data folder; a new language is tested
// once its folder name is added here.
INSTANTIATE_TEST_SUITE_P(ShippedCatalogues, TextFitTest, ::testing::Values("en", "de"));

} // namespace
} // namespace zanto::test
