// The picture order page: moving and removing pictures, the preview, and writing the new order.
#include "SequencePageTest.h"

#include "Define.h"
#include "ExifFixture.h"
#include "Order.h"
#include "PictureListModel.h"
#include "PictureListView.h"
#include "SaverPages.h"
#include "SequenceFile.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <memory>

#include <sys/stat.h>

// Test failures show lists of names as text.
inline void PrintTo(const QStringList &names, std::ostream *os) {
    *os << names.join(QStringLiteral(", ")).left(400).toStdString();
}

namespace zanto::test {
namespace {

class OrderTest : public SequencePageTest {
protected:
    OrderTest() {
        // Items counts four entries but 03 is blank, so the page is expected to list three rows:
        // red, green and blue. This covers skipping a blank entry as well as plain loading.
        WriteSequenceFile(
            "[INDEX]\nItems=1\n01=Birds\nSpeed=30\n"
            "[Birds]\nItems=4\nEffect=Random|6|1\n01=red.bmp\n02=green.bmp\n03=\n04=blue.bmp\n");
        WriteBitmap(PictureFolder() + QStringLiteral("red.bmp"), Qt::red);
        WriteBitmap(PictureFolder() + QStringLiteral("green.bmp"), Qt::green);
        WriteBitmap(PictureFolder() + QStringLiteral("blue.bmp"), Qt::blue);
    }

    TFormOrderBMP &Open() {
        if (!wizard_)
            StartOnProject();
        wizard_->FormOrderBMP->OpenSequence(Project(), QStringLiteral("Birds"));
        return *wizard_->FormOrderBMP;
    }
    static PictureListView &List(TFormOrderBMP &page) {
        return *Find<PictureListView>(page, "ListBoxBitmaps");
    }
    static QStringList Rows(TFormOrderBMP &page) { return page.Pictures(); }
    // The row a person sees selected (the current one); -1 when none is.
    static int SelectedRow(TFormOrderBMP &page) {
        const QModelIndex current = List(page).currentIndex();
        return current.isValid() && List(page).selectionModel()->isSelected(current) ? current.row() : -1;
    }
    // The colour the preview shows once the picture asked for is read, or "hidden".
    static QString Preview(TFormOrderBMP &page) {
        auto *image = Find<QLabel>(page, "ImageFrame");
        WaitUntil([&] { return !page.PreviewReading(); });
        if (!image->isVisibleTo(&page))
            return QStringLiteral("hidden");
        const QImage shown = image->pixmap().toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2).name();
    }
    // Selects a row as a person does, with the mouse (with Shift or Ctrl to select several).
    static void ClickRow(TFormOrderBMP &page, int row, Qt::KeyboardModifiers keys = {}) {
        PictureListView &list = List(page);
        list.scrollTo(list.model()->index(row, 0));
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, keys, rect.center());
    }
};

TEST_F(OrderTest, GlyphButtonsStandBesideTheListAndAreNamedForScreenReaders) {
    TFormOrderBMP &page = Open();
    auto *up = Find<QToolButton>(page, "SpeedButtonUp");
    auto *down = Find<QToolButton>(page, "SpeedButtonDown");
    EXPECT_TRUE(up->text().isEmpty());
    EXPECT_TRUE(down->text().isEmpty());
    // Each shows its glyph: a triangle, the tip at the top for up and at the bottom for down.
    const QImage upGlyph = up->icon().pixmap(up->iconSize()).toImage();
    const QImage downGlyph = down->icon().pixmap(down->iconSize()).toImage();
    ASSERT_FALSE(upGlyph.isNull());
    const int middle = upGlyph.width() / 2;
    const int nearTop = upGlyph.height() / 4;
    const int nearBottom = upGlyph.height() * 3 / 4;
    EXPECT_GT(qAlpha(upGlyph.pixel(middle, nearTop)), 0);
    EXPECT_EQ(qAlpha(upGlyph.pixel(1, nearTop)), 0);
    EXPECT_GT(qAlpha(upGlyph.pixel(1, nearBottom)), 0);
    EXPECT_EQ(qAlpha(downGlyph.pixel(1, nearBottom)), 0);
    EXPECT_GT(qAlpha(downGlyph.pixel(1, nearTop)), 0);
    EXPECT_EQ(up->x(), down->x());
    EXPECT_LT(up->y() + up->height(), down->y() + 1);
    EXPECT_GE(up->x(), List(page).geometry().right());
    EXPECT_EQ(up->toolTip(), QStringLiteral("Up one"));
    EXPECT_EQ(down->toolTip(), QStringLiteral("Down one"));
    EXPECT_EQ(FindByAccessibleName(page, QStringLiteral("Up one")), up);
    EXPECT_EQ(FindByAccessibleName(page, QStringLiteral("Down one")), down);
    EXPECT_EQ(FindByAccessibleName(page, QStringLiteral("Move the selected picture")), &List(page));
    EXPECT_EQ(FindByAccessibleName(page, QStringLiteral("Remove")), Find<QWidget>(page, "SpeedButtonDelete"));

    // The place row over the list comes first, its field named by its label.
    EXPECT_EQ(FindByAccessibleName(page, QStringLiteral("To place:")), Find<QWidget>(page, "SpinEditPlace"));
    EXPECT_EQ(Find<QLabel>(page, "LabelPlace")->buddy(), Find<QWidget>(page, "SpinEditPlace"));
    QStringList visited;
    QWidget *control = &List(page);
    for (int i = 0; i < 12; ++i) {
        visited << control->objectName();
        control = control->nextInFocusChain();
        // (a field's own inner editor is no stop of its own)
        while (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(&page) ||
               control->focusProxy() != nullptr)
            control = control->nextInFocusChain();
    }
    EXPECT_EQ(visited,
              QStringList({"ListBoxBitmaps", "SpeedButtonUp", "SpeedButtonDown", "SpeedButtonSort",
                           "SpeedButtonPlay", "EditCaption", "SpeedButtonDelete", "SpeedButtonHelp",
                           "SpeedButtonExit", "SpinEditPlace", "SpeedButtonPlace", "ListBoxBitmaps"}));
}

TEST_F(OrderTest, MissingKeysNameTheGlyphButtonsWithTheDefault) {
    // The catalogue has to be replaced before Open starts the wizard. Its ORDER section holds only
    // B00, so the texts of the glyph buttons are missing; the fallback may reach the accessible
    // name but must not appear on the button face.
    WriteCatalog(CatalogText("[ORDER]\nB00=Move\n"));
    TFormOrderBMP &page = Open();
    EXPECT_EQ(AccessibleName(*Find<QWidget>(page, "SpeedButtonUp")), QStringLiteral("B ?"));
    EXPECT_TRUE(Find<QToolButton>(page, "SpeedButtonUp")->text().isEmpty());
}

TEST_F(OrderTest, OpensWithTheFirstPictureSelectedAndPreviewed) {
    TFormOrderBMP &page = Open();
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(Rows(page), QStringList({"red.bmp", "green.bmp", "blue.bmp"}));
    EXPECT_EQ(page.LoadedCount, 3);
    EXPECT_EQ(SelectedRow(page), 0);
    EXPECT_EQ(Preview(page), QStringLiteral("#ff0000"));
    // The picture keeps its proportions, centred in the frame: the 8 x 6 bitmap as wide as the frame.
    auto *image = Find<QLabel>(page, "ImageFrame");
    EXPECT_EQ(image->geometry(), Find<QFrame>(page, "PanelFrame")->contentsRect());
    EXPECT_FALSE(image->hasScaledContents());
    EXPECT_EQ(image->pixmap().size(), QSize(8, 6).scaled(image->size(), Qt::KeepAspectRatio));
}

TEST_F(OrderTest, OpeningHidesTheLastPreviewUntilAPictureLoads) {
    TFormOrderBMP &page = Open();
    ASSERT_EQ(Preview(page), QStringLiteral("#ff0000"));
    page.hide();
    // The label still holds the red picture from the first opening. With the file gone nothing
    // replaces it, so the page must hide the label or it would show a picture from the earlier
    // visit.
    QFile::remove(PictureFolder() + QStringLiteral("red.bmp"));
    Open();
    EXPECT_EQ(Preview(page), QStringLiteral("hidden"));
    ClickRow(page, 1);
    EXPECT_EQ(Preview(page), QStringLiteral("#00ff00"));
}

TEST_F(OrderTest, SequenceWithoutPicturesOpensEmptyAndTheButtonsDoNothing) {
    // There is neither an Items key nor a numbered entry, so the list stays empty while the
    // section itself exists.
    WriteSequenceFile("[INDEX]\nItems=1\n01=Birds\nSpeed=30\n[Birds]\nEffect=Spin|6|1\n");
    TFormOrderBMP &page = Open();
    EXPECT_TRUE(Rows(page).isEmpty());
    EXPECT_EQ(Preview(page), QStringLiteral("hidden"));
    for (const char *button : {"SpeedButtonUp", "SpeedButtonDown", "SpeedButtonDelete"})
        Click(page, button);
    EXPECT_FALSE(page.Changed);
    Click(page, "SpeedButtonExit");
    EXPECT_TRUE(Dialogs().boxes.empty());
}

TEST_F(OrderTest, MovesAndRemovalsChangeTheRowsAndSelection) {
    struct Case {
        const char *label;
        int row;
        const char *button;
        QStringList rows;
        int selected;
        bool changed;
    };
    const QStringList start = {"red.bmp", "green.bmp", "blue.bmp"};
    const Case cases[] = {
        {"up on the first row", 0, "SpeedButtonUp", start, 0, false},
        {"down on the last row", 2, "SpeedButtonDown", start, 2, false},
        {"up", 1, "SpeedButtonUp", {"green.bmp", "red.bmp", "blue.bmp"}, 0, true},
        {"down", 1, "SpeedButtonDown", {"red.bmp", "blue.bmp", "green.bmp"}, 2, true},
        {"remove a middle row", 1, "SpeedButtonDelete", {"red.bmp", "blue.bmp"}, 1, true},
        {"remove the last row", 2, "SpeedButtonDelete", {"red.bmp", "green.bmp"}, -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TFormOrderBMP &page = Open();
        ClickRow(page, c.row);
        ASSERT_EQ(SelectedRow(page), c.row);
        const QString previewBefore = Preview(page);
        Click(page, c.button);
        EXPECT_EQ(Rows(page), c.rows);
        EXPECT_EQ(SelectedRow(page), c.selected);
        EXPECT_EQ(page.Changed, c.changed);
        // A move keeps the preview on the moved picture; after a removal it shows the picture that
        // took the removed one's place, or nothing.
        const QString shown =
            c.selected < 0 ? QStringLiteral("hidden")
            : QString(c.button) == QLatin1String("SpeedButtonDelete")
                ? QColor(c.rows[c.selected] == QLatin1String("blue.bmp") ? Qt::blue : Qt::green).name()
                : previewBefore;
        EXPECT_EQ(Preview(page), shown);
        page.Changed = false;
        page.hide();
    }
}

TEST_F(OrderTest, WithNoRowSelectedTheButtonsDoNothingUntilOneIs) {
    TFormOrderBMP &page = Open();
    ClickRow(page, 2);
    // Removing the last row is how the page gets into the state without a selection.
    Click(page, "SpeedButtonDelete");
    ASSERT_EQ(SelectedRow(page), -1);
    // The removal above set the flag; clearing it lets the check below see only what the three
    // clicks do.
    page.Changed = false;
    for (const char *button : {"SpeedButtonUp", "SpeedButtonDown", "SpeedButtonDelete"})
        Click(page, button);
    EXPECT_EQ(Rows(page), QStringList({"red.bmp", "green.bmp"}));
    EXPECT_FALSE(page.Changed);
    ClickRow(page, 1);
    Click(page, "SpeedButtonUp");
    EXPECT_EQ(Rows(page), QStringList({"green.bmp", "red.bmp"}));
}

TEST_F(OrderTest, ThePreviewFollowsTheChosenRowAndKeepsItsPictureForAMissingFile) {
    WriteSequenceFile("[INDEX]\nItems=1\n01=Birds\n[Birds]\nItems=3\n01=red.bmp\n02=gone.bmp\n03=blue.bmp\n");
    TFormOrderBMP &page = Open();
    ASSERT_EQ(Preview(page), QStringLiteral("#ff0000"));
    ClickRow(page, 1);
    EXPECT_EQ(Preview(page), QStringLiteral("#ff0000"));
    // The keyboard chooses a row as the mouse does.
    List(page).setFocus();
    QTest::keyClick(&List(page), Qt::Key_Down);
    EXPECT_EQ(SelectedRow(page), 2);
    EXPECT_EQ(Preview(page), QStringLiteral("#0000ff"));
    // After a removal the preview follows the selection to the row that took the removed one's
    // place; when that one's file is missing, it shows nothing rather than the removed picture.
    ClickRow(page, 0);
    Click(page, "SpeedButtonDelete");
    EXPECT_EQ(Rows(page), QStringList({"gone.bmp", "blue.bmp"}));
    EXPECT_EQ(SelectedRow(page), 0);
    EXPECT_EQ(Preview(page), QStringLiteral("hidden"));
    ClickRow(page, 1);
    EXPECT_EQ(Preview(page), QStringLiteral("#0000ff"));
    EXPECT_TRUE(Dialogs().boxes.empty());
}

TEST_F(OrderTest, CompressedPicturesArePreviewedTurnedTheWayTheyAreShown) {
    // Stored lying, red on the left and blue on the right; its orientation turns it clockwise, so
    // it is shown red above blue.
    QImage lying(60, 30, QImage::Format_RGB32);
    lying.fill(Qt::blue);
    QPainter(&lying).fillRect(0, 0, 30, 30, Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(lying.save(&buffer, "JPEG", 95));
    WriteBytes(PictureFolder() + QStringLiteral("phone.jpg"), WithExifOrientation(jpeg, 6));
    QImage green(8, 6, QImage::Format_ARGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(PictureFolder() + QStringLiteral("logo.PNG"), "PNG"));
    WriteSequenceFile("[INDEX]\nItems=1\n01=Birds\n[Birds]\nItems=2\n01=phone.jpg\n02=logo.PNG\n");
    TFormOrderBMP &page = Open();
    Preview(page);
    const QImage shown = Find<QLabel>(page, "ImageFrame")->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_GT(shown.pixelColor(2, 2).red(), 200);
    EXPECT_LT(shown.pixelColor(2, 2).blue(), 60);
    EXPECT_GT(shown.pixelColor(2, shown.height() - 3).blue(), 200) << "shown as stored, not turned";
    EXPECT_LT(shown.pixelColor(2, shown.height() - 3).red(), 60);
    ClickRow(page, 1);
    EXPECT_EQ(Preview(page), QStringLiteral("#00ff00"));
    EXPECT_TRUE(Dialogs().boxes.empty());
}

TEST_F(OrderTest, AnUnreadableBitmapShowsTheLoadingErrorAndKeepsThePreview) {
    WriteBytes(PictureFolder() + QStringLiteral("green.bmp"), "not a bitmap");
    TFormOrderBMP &page = Open();
    ASSERT_EQ(Preview(page), QStringLiteral("#ff0000"));
    ClickRow(page, 1);
    Preview(page);
    ASSERT_EQ(Dialogs().boxes.size(), 1u);
    EXPECT_EQ(Dialogs().boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(Dialogs().boxes[0].caption, QStringLiteral("ZANTO Wizard"));
    EXPECT_TRUE(Dialogs().boxes[0].text.contains(PictureFolder() + QStringLiteral("green.bmp")))
        << Dialogs().boxes[0].text.toStdString();
    EXPECT_EQ(Preview(page), QStringLiteral("#ff0000"));
}

TEST_F(OrderTest, APipeNamedLikeABitmapIsReportedWithoutHoldingUpThePage) {
    const QString pipe = PictureFolder() + QStringLiteral("green.bmp");
    QFile::remove(pipe);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    TFormOrderBMP &page = Open();
    ASSERT_EQ(Preview(page), QStringLiteral("#ff0000"));
    ClickRow(page, 1); // a blocking open would never return here
    Preview(page);
    ASSERT_EQ(Dialogs().boxes.size(), 1u);
    EXPECT_TRUE(Dialogs().boxes[0].text.contains(pipe)) << Dialogs().boxes[0].text.toStdString();
    EXPECT_EQ(Preview(page), QStringLiteral("#ff0000"));
}

TEST_F(OrderTest, AnUnreadableFirstPictureIsReportedAndThePageOpensAllTheSame) {
    WriteBytes(PictureFolder() + QStringLiteral("red.bmp"), "not a bitmap");
    TFormOrderBMP &page = Open();
    EXPECT_EQ(Preview(page), QStringLiteral("hidden"));
    EXPECT_EQ(Dialogs().boxes.size(), 1u);
    EXPECT_TRUE(page.isVisible());
    // It can be taken out of the sequence.
    Click(page, "SpeedButtonDelete");
    EXPECT_EQ(Rows(page), QStringList({"green.bmp", "blue.bmp"}));
}

TEST_F(OrderTest, LeavingAsksOnlyAfterChangesAndYesRewritesTheList) {
    const QByteArray original = ReadBytes(SeqFile());
    struct Case {
        const char *label;
        int removals;
        BoxButton answer;
        QStringList boxes;
        const char *file; // nullptr: as it was
    };
    // Saving numbers the remaining pictures afresh. With red.bmp removed, green.bmp and blue.bmp
    // become 01 and 02, Items drops from 4 to 2 and the blank entry disappears, while the index
    // and the Effect line are kept. With all three removed, Items is 0 and no numbered line
    // remains.
    const Case cases[] = {
        {"no change", 0, BoxYes, {}, nullptr},
        {"No", 1, BoxNo, {"Save it?"}, nullptr},
        {"Yes",
         1,
         BoxYes,
         {"Save it?", "Done!"},
         "[INDEX]\nItems=1\n01=Birds\nSpeed=30\n[Birds]\nItems=2\nEffect=Random|6|1\n01=green.bmp\n02=blue."
         "bmp\n"},
        {"every picture removed",
         3,
         BoxYes,
         {"Save it?", "Done!"},
         "[INDEX]\nItems=1\n01=Birds\nSpeed=30\n[Birds]\nItems=0\nEffect=Random|6|1\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        WriteBytes(SeqFile(), original);
        Dialogs().boxes.clear();
        // The first case never asks, so its queued Yes is left over. Without this it could answer
        // the question in the second case, which expects No.
        Dialogs().answers.clear();
        TFormOrderBMP &page = Open();
        for (int i = 0; i < c.removals; ++i) {
            ClickRow(page, 0);
            Click(page, "SpeedButtonDelete");
        }
        Dialogs().QueueAnswer(c.answer);
        Click(page, "SpeedButtonExit");
        EXPECT_EQ(BoxTexts(), c.boxes);
        if (!c.boxes.isEmpty()) {
            EXPECT_EQ(Dialogs().boxes[0].caption, QStringLiteral("Changed"));
        }
        // The expected text is written with bare line feeds, and CatalogText turns them into the
        // CRLF ends that the saved file has.
        EXPECT_EQ(QString::fromUtf8(ReadBytes(SeqFile())),
                  QString::fromUtf8(c.file ? CatalogText(c.file) : original));
        EXPECT_FALSE(page.isVisible());
        EXPECT_TRUE(wizard_->FormDefine->isVisible());
        // Picture files are never deleted here.
        EXPECT_TRUE(QFile::exists(PictureFolder() + QStringLiteral("red.bmp")));
        // Hidden again so that in the next case its being visible proves that the exit button
        // brought it up.
        wizard_->FormDefine->hide();
    }
}

// The selected picture's own words: typed into the field, they move with their picture and are
// written with the list ("|" and letters beyond ASCII as typed).
TEST_F(OrderTest, OwnCaptionsFollowTheirPicturesIntoTheFile) {
    WriteSequenceFile("[INDEX]\nItems=1\n01=Birds\nSpeed=30\n[Birds]\nItems=3\nEffect=Random|6|1\n"
                      "Caption=Words\n01=red.bmp\n02=green.bmp\n03=blue.bmp\nWords02=\"Grass\"\n"
                      "Taken03=2020-01-02 03:04:05\n");
    TFormOrderBMP &page = Open();
    auto *field = Find<QLineEdit>(page, "EditCaption");
    EXPECT_EQ(AccessibleName(*field), QStringLiteral("Own caption"));
    EXPECT_TRUE(field->isEnabled());
    EXPECT_EQ(field->text(), QString());
    ClickRow(page, 1);
    EXPECT_EQ(SelectedRow(page), 1);
    EXPECT_EQ(field->text(), QStringLiteral("Grass"));

    // Typed for the first picture, which then moves down one row; the field follows the selection.
    ClickRow(page, 0);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Rot | Gr"));
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString::fromUtf8("ü"), Qt::NoModifier);
    QTest::keyClicks(field, QStringLiteral("n"));
    EXPECT_TRUE(page.Changed);
    Click(page, "SpeedButtonDown");
    EXPECT_EQ(field->text(), QString::fromUtf8("Rot | Grün"));
    ClickRow(page, 0);
    EXPECT_EQ(field->text(), QStringLiteral("Grass"));

    // With no row selected there is nothing to type for.
    ClickRow(page, 2);
    Click(page, "SpeedButtonDelete");
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(field->text(), QString());

    Dialogs().QueueAnswer(BoxYes);
    Click(page, "SpeedButtonExit");
    EXPECT_EQ(QString::fromUtf8(ReadBytes(SeqFile())),
              QString::fromUtf8(CatalogText("[INDEX]\nItems=1\n01=Birds\nSpeed=30\n[Birds]\nItems=2\n"
                                            "Effect=Random|6|1\nCaption=Words\n01=green.bmp\n02=red.bmp\n"
                                            "Words01=\"Grass\"\nWords02=\"Rot | Grün\"\n")));
}

// The hint under the caption field stays in view while words are typed, whenever the sequence's
// caption would not show them; screen readers hear it as the field's description.
TEST_F(OrderTest, TheHintThatOwnWordsAreNotShownStaysInViewWithTextInTheField) {
    const struct {
        const char *caption;
        bool hinted;
    } cases[] = {{"Date", true}, {"Name", true}, {nullptr, true}, {"Words", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption ? c.caption : "no caption");
        WriteSequenceFile(
            QStringLiteral("[INDEX]\nItems=1\n01=Birds\n[Birds]\nItems=1\n%1\n01=red.bmp\nWords01=\"Hi\"\n")
                .arg(c.caption ? QStringLiteral("Caption=") + QLatin1String(c.caption) : QString())
                .toUtf8()
                .constData());
        TFormOrderBMP &page = Open();
        auto *field = Find<QLineEdit>(page, "EditCaption");
        auto *hint = Find<QLabel>(page, "LabelWordsHint");
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral(" there"));
        EXPECT_EQ(field->text(), QStringLiteral("Hi there"));
        EXPECT_EQ(hint->isVisibleTo(&page), c.hinted);
        EXPECT_EQ(hint->text(), QStringLiteral("Not shown"));
        EXPECT_EQ(field->accessibleDescription(), c.hinted ? QStringLiteral("Not shown") : QString());
        EXPECT_EQ(field->placeholderText(), QStringLiteral("Own words"));
        page.Changed = false;
        page.hide();
    }
}

TEST_F(OrderTest, RefusedSaveKeepsThePageAndItsChanges) {
    TFormOrderBMP &page = Open();
    // Opening selected the first row, so this removes red.bmp without a click on the list.
    Click(page, "SpeedButtonDelete");
    SetReadOnly(SeqFile(), true);
    Dialogs().QueueAnswer(BoxYes);
    Click(page, "SpeedButtonExit");
    // Write access is restored before any check, because a failing ASSERT leaves the test at once
    // and would leave the file read-only.
    SetReadOnly(SeqFile(), false);
    // The first box is the question whether to save and the second reports the failed write. The
    // count is asserted because the next line reads the second box.
    ASSERT_EQ(Dialogs().boxes.size(), 2u);
    EXPECT_TRUE(Dialogs().boxes[1].text.startsWith(QStringLiteral("Unable to write to ")));
    EXPECT_TRUE(page.isVisible());
    EXPECT_TRUE(page.Changed);
    EXPECT_FALSE(wizard_->FormDefine->isVisible());
}

// A sequence of 1,000 pictures "p0001.bmp" to "p1000.bmp" (no files: nothing to preview).
class BigOrderTest : public OrderTest {
protected:
    static constexpr int Count = 1000;
    BigOrderTest() {
        for (int i = 1; i <= Count; ++i)
            names_.append(QStringLiteral("p%1.bmp").arg(i, 4, 10, QLatin1Char('0')));
        WriteBytes(SeqFile(), FileWith(names_));
    }
    // The sequence file as the order page writes it for these pictures.
    static QByteArray FileWith(const QStringList &pictures) {
        QString text = QStringLiteral("[INDEX]\r\nItems=1\r\n01=Birds\r\nSpeed=30\r\n[Birds]\r\nItems=%1\r\n"
                                      "Effect=Spin|6|1\r\n")
                           .arg(pictures.size());
        for (int i = 0; i < pictures.size(); ++i)
            text += QStringLiteral("%1=%2\r\n").arg(i + 1, 2, 10, QLatin1Char('0')).arg(pictures[i]);
        return text.toUtf8();
    }
    static void Keys(TFormOrderBMP &page, Qt::Key key, int times = 1) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(&List(page), key, Qt::ControlModifier);
    }
    // Drops the dragged rows on the upper half of `row`, as a drag of the list's own rows ends.
    static void DropOn(TFormOrderBMP &page, int row, const QMimeData &data) {
        PictureListView &list = List(page);
        list.scrollTo(list.model()->index(row, 0));
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        const QPoint at(rect.left() + 4, rect.top() + 2);
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &drop);
    }
    // The names `rows` (positions in `from`) taken out and put back before the name `before`.
    static QStringList Moved(QStringList from, QList<int> rows, const QString &before) {
        QStringList taken;
        for (const int row : rows)
            taken.append(from[row]);
        std::sort(rows.begin(), rows.end(), std::greater<>());
        for (const int row : rows)
            from.removeAt(row);
        const qsizetype at = before.isEmpty() ? from.size() : from.indexOf(before);
        for (qsizetype i = 0; i < taken.size(); ++i)
            from.insert(at + i, taken[i]);
        return from;
    }
    QStringList names_;
};

TEST_F(BigOrderTest, KeysMultipleSelectionsAndDropsPutAnyPictureAnywhereAndSaveTheOrder) {
    TFormOrderBMP &page = Open();
    ASSERT_EQ(Rows(page), names_);
    List(page).setFocus();
    QStringList expected = names_;

    // The last picture to the top: it is selected, then Ctrl+Home.
    QTest::keyClick(&List(page), Qt::Key_End);
    Keys(page, Qt::Key_Home);
    expected = Moved(expected, {999}, expected[0]);
    EXPECT_EQ(Rows(page), expected);
    EXPECT_EQ(SelectedRow(page), 0);
    EXPECT_TRUE(page.Changed);

    // Three neighbours (Shift) and one far away (Ctrl) go to the bottom together, keeping their
    // order, then one place up each with Ctrl+Up and back down with the down button.
    ClickRow(page, 10);
    ClickRow(page, 12, Qt::ShiftModifier);
    ClickRow(page, 500, Qt::ControlModifier);
    EXPECT_EQ(List(page).SelectedRows(), QList<int>({10, 11, 12, 500}));
    Keys(page, Qt::Key_End);
    expected = Moved(expected, {10, 11, 12, 500}, QString());
    EXPECT_EQ(Rows(page), expected);
    EXPECT_EQ(List(page).SelectedRows(), QList<int>({996, 997, 998, 999}));
    Keys(page, Qt::Key_Up);
    expected = Moved(expected, {996, 997, 998, 999}, expected[995]);
    EXPECT_EQ(Rows(page), expected);
    Click(page, "SpeedButtonDown");
    expected = Moved(expected, {995, 996, 997, 998}, QString());
    EXPECT_EQ(Rows(page), expected);
    // At the bottom already: nothing moves.
    Keys(page, Qt::Key_Down);
    Keys(page, Qt::Key_End);
    EXPECT_EQ(Rows(page), expected);

    // Two pictures dragged from the top half to row 700: they stand before the picture that was there.
    ClickRow(page, 3);
    ClickRow(page, 250, Qt::ControlModifier);
    const std::unique_ptr<QMimeData> drag(
        List(page).model()->mimeData(List(page).selectionModel()->selectedRows()));
    const QString target = expected[700];
    const QString dragged = expected[3];
    DropOn(page, 700, *drag);
    expected = Moved(expected, {3, 250}, target);
    EXPECT_EQ(Rows(page), expected);
    EXPECT_EQ(Rows(page)[698], dragged) << "before the target, two rows taken from above it";
    EXPECT_EQ(List(page).SelectedRows(), QList<int>({698, 699}));

    // A drop from elsewhere (files of a file manager, another list) moves nothing.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(PictureFolder() + QStringLiteral("p0001.bmp"))});
    DropOn(page, 5, files);
    QMimeData forged;
    forged.setData(PictureListModel::RowsMimeType, "1:2");
    DropOn(page, 5, forged);
    EXPECT_EQ(Rows(page), expected);

    // Delete takes the selected pictures out.
    QTest::keyClick(&List(page), Qt::Key_Delete);
    expected.remove(698, 2);
    EXPECT_EQ(Rows(page), expected);
    EXPECT_EQ(SelectedRow(page), 698);

    Dialogs().QueueAnswer(BoxYes);
    Click(page, "SpeedButtonExit");
    EXPECT_EQ(QString::fromUtf8(ReadBytes(SeqFile())), QString::fromUtf8(FileWith(expected)));
}

// A place typed into the place field (Enter) or given with its button takes the selected pictures
// there in one step, wherever they stand; the field shows the selected picture's place.
TEST_F(BigOrderTest, APlaceTypedMovesTheSelectedPicturesThereAndBackWithoutSavingUndoesIt) {
    const QByteArray original = ReadBytes(SeqFile());
    TFormOrderBMP &page = Open();
    auto *place = Find<QSpinBox>(page, "SpinEditPlace");
    EXPECT_EQ(place->minimum(), 1);
    EXPECT_EQ(place->maximum(), Count);
    const auto type = [&](const QString &typed) {
        place->setFocus();
        place->selectAll();
        QTest::keyClicks(place, typed);
        QTest::keyClick(place, Qt::Key_Return);
    };
    struct Case {
        const char *label;
        QList<int> selected; // rows, from 0
        const char *typed;   // nullptr: the button moves to `place`
        int place;
        QList<int> after; // the rows selected afterwards
    };
    const Case cases[] = {
        {"a far picture to a far place in the middle", {699}, "300", 300, {299}},
        {"several, with the button", {10, 11, 12, 800}, nullptr, 500, {499, 500, 501, 502}},
        {"to the top", {999}, "1", 1, {0}},
        {"several to the last place", {0, 500, 998}, "1000", 1000, {997, 998, 999}},
        {"the place it has", {41}, "42", 42, {41}},
    };
    QStringList expected = names_;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ClickRow(page, c.selected[0]);
        for (qsizetype i = 1; i < c.selected.size(); ++i)
            ClickRow(page, c.selected[i], Qt::ControlModifier);
        EXPECT_EQ(place->value(), c.selected[0] + 1);
        QStringList taken;
        for (const int row : c.selected)
            taken.append(expected[row]);
        if (c.typed != nullptr) {
            type(QString::fromLatin1(c.typed));
        } else {
            place->setValue(c.place);
            Click(page, "SpeedButtonPlace");
        }
        for (const QString &name : taken)
            expected.removeOne(name);
        const qsizetype at = std::min(qsizetype(c.place - 1), expected.size());
        for (qsizetype i = 0; i < taken.size(); ++i)
            expected.insert(at + i, taken[i]);
        EXPECT_EQ(Rows(page), expected);
        EXPECT_EQ(List(page).SelectedRows(), c.after);
        EXPECT_EQ(List(page).currentIndex().row(), c.after[0]);
        EXPECT_EQ(place->value(), c.after[0] + 1);
    }
    EXPECT_TRUE(page.Changed);

    // A place the field cannot hold is refused: 0 goes back to the picture's place and moves
    // nothing; a digit that would pass the last place is not taken.
    ClickRow(page, 5);
    page.Changed = false;
    type(QStringLiteral("0"));
    EXPECT_EQ(place->value(), 6);
    type(QStringLiteral("1001"));
    EXPECT_EQ(place->value(), 100);
    expected.move(5, 99);
    EXPECT_EQ(Rows(page), expected);

    // Back without saving leaves the file as it was; with saving it holds the new order.
    Dialogs().QueueAnswer(BoxNo);
    Click(page, "SpeedButtonExit");
    EXPECT_EQ(ReadBytes(SeqFile()), original);
    Open();
    ClickRow(page, 699);
    type(QStringLiteral("300"));
    Dialogs().QueueAnswer(BoxYes);
    Click(page, "SpeedButtonExit");
    EXPECT_EQ(QString::fromUtf8(ReadBytes(SeqFile())),
              QString::fromUtf8(FileWith(Moved(names_, {699}, names_[299]))));
}

// Typing picks a picture anywhere in the list: by the start of its name, else by a part of it.
TEST_F(BigOrderTest, TypingTheStartOrAPartOfANamePicksItsPicture) {
    TFormOrderBMP &page = Open();
    List(page).setFocus();
    const struct {
        const char *typed;
        int row;
    } cases[] = {{"0300", 299}, {"P07", 699}, {"p0999.BMP", 998}, {"nowhere", 998}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QTest::keyClicks(&List(page), QString::fromLatin1(c.typed));
        EXPECT_EQ(SelectedRow(page), c.row);
        EXPECT_EQ(List(page).SelectedRows(), QList<int>({c.row}));
        // Keys further apart than the typing interval begin a new name.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
    }
    EXPECT_FALSE(page.Changed);
}

// Without a selected picture there is no place to show or to move to.
TEST_F(OrderTest, ThePlaceFieldAnswersOnlyWhileAPictureIsSelected) {
    TFormOrderBMP &page = Open();
    auto *place = Find<QSpinBox>(page, "SpinEditPlace");
    EXPECT_TRUE(place->isEnabled());
    EXPECT_EQ(place->maximum(), 3);
    ClickRow(page, 2);
    Click(page, "SpeedButtonDelete");
    EXPECT_FALSE(place->isEnabled());
    EXPECT_FALSE(Find<QWidget>(page, "SpeedButtonPlace")->isEnabled());
    page.MoveToPlace(1);
    EXPECT_EQ(Rows(page), QStringList({"red.bmp", "green.bmp"}));
    ClickRow(page, 1);
    EXPECT_TRUE(place->isEnabled());
    EXPECT_EQ(place->maximum(), 2);
    EXPECT_EQ(place->value(), 2);
}

// Key presses that arrive while a move runs are handled after it, each on the moved picture.
TEST_F(BigOrderTest, InputQueuedDuringMovesActsOnTheMovedPicture) {
    TFormOrderBMP &page = Open();
    List(page).setFocus();
    ClickRow(page, 2);
    for (int i = 0; i < 60; ++i) {
        QCoreApplication::postEvent(&List(page),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier));
        QCoreApplication::postEvent(&List(page),
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::ControlModifier));
    }
    ASSERT_TRUE(WaitUntil([&] { return Rows(page)[62] == names_[2]; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows(page), Moved(names_, {2}, names_[63]));
    EXPECT_EQ(SelectedRow(page), 62);
}

TEST_F(OrderTest, SortingByDateOrNameIsOneStepThatBackCanUndo) {
    WriteSequenceFile(
        "[INDEX]\nItems=1\n01=Birds\nSpeed=30\n[Birds]\nItems=5\nEffect=Spin|6|1\n"
        "01=IMG_10.jpg\n02=beach.bmp\n03=img_9.jpg\n04=Zoo.png\n05=IMG_9.jpg\n"
        "Taken01=2024-07-02 08:00:00\nTaken03=2023-12-31 23:59:59\nTaken04=2024-07-02 07:59:59\n");
    const QByteArray original = ReadBytes(SeqFile());
    TFormOrderBMP &page = Open();
    const auto sort = [&](const char *action) {
        auto *found = page.findChild<QAction *>(QString::fromLatin1(action));
        ASSERT_NE(found, nullptr) << action;
        found->trigger();
    };
    EXPECT_EQ(Find<QToolButton>(page, "SpeedButtonSort")->toolTip(), QStringLiteral("Sort"));
    // By date: the undated ones last, in their order.
    sort("ActionSortDate");
    EXPECT_EQ(Rows(page), QStringList({"img_9.jpg", "Zoo.png", "IMG_10.jpg", "beach.bmp", "IMG_9.jpg"}));
    EXPECT_TRUE(page.Changed);
    // By name: letter case aside, numbers by their value; equal names keep their order.
    sort("ActionSortName");
    EXPECT_EQ(Rows(page), QStringList({"beach.bmp", "img_9.jpg", "IMG_9.jpg", "IMG_10.jpg", "Zoo.png"}));
    // The dates go with their pictures; leaving without saving keeps the file as it was.
    Dialogs().QueueAnswer(BoxNo);
    Click(page, "SpeedButtonExit");
    EXPECT_EQ(ReadBytes(SeqFile()), original);
    Open();
    sort("ActionSortName");
    Dialogs().QueueAnswer(BoxYes);
    Click(page, "SpeedButtonExit");
    EXPECT_EQ(Value(QStringLiteral("Birds"), QStringLiteral("04")), QStringLiteral("IMG_10.jpg"));
    EXPECT_EQ(Value(QStringLiteral("Birds"), QStringLiteral("Taken04")),
              QStringLiteral("2024-07-02 08:00:00"));
}

// The preview plays the sequence from the selected picture: where it stands in the saved order.
TEST_F(OrderTest, PlayStartsTheSequenceAtTheSelectedPictureAsSaved) {
    const QString record = projects_ / QStringLiteral("engine.log");
    PutRecordingEngine(Project() + QStringLiteral("ZANTO.SCR"), record);
    const auto played = [&] {
        EXPECT_TRUE(WaitForFile(record));
        const QString args = QString::fromUtf8(ReadBytes(record)).section(u'\n', 0, 0);
        QFile::remove(record);
        return args;
    };
    TFormOrderBMP &page = Open();
    EXPECT_EQ(Find<QToolButton>(page, "SpeedButtonPlay")->toolTip(), QStringLiteral("Play from here"));
    ClickRow(page, 2);
    Click(page, "SpeedButtonPlay");
    EXPECT_EQ(played(), QStringLiteral("args:-s --sequence Birds --first 3"));
    EXPECT_TRUE(Dialogs().boxes.empty());
    // Moved but not saved: asked first; No plays the saved order, from that picture's place in it.
    Click(page, "SpeedButtonUp");
    Dialogs().QueueAnswer(BoxNo);
    Click(page, "SpeedButtonPlay");
    EXPECT_EQ(played(), QStringLiteral("args:-s --sequence Birds --first 3"));
    EXPECT_EQ(BoxTexts(), QStringList({"Save it?"}));
    EXPECT_TRUE(page.Changed);
    // Yes saves the new order and plays it from the picture's new place.
    Dialogs().QueueAnswer(BoxYes);
    Click(page, "SpeedButtonPlay");
    EXPECT_EQ(played(), QStringLiteral("args:-s --sequence Birds --first 2"));
    EXPECT_EQ(Value(QStringLiteral("Birds"), QStringLiteral("02")), QStringLiteral("blue.bmp"));
    EXPECT_FALSE(page.Changed);
    EXPECT_TRUE(page.isVisible());
}

// Long names are cut in the middle on screen; the whole name is the tooltip and the description.
TEST_F(OrderTest, RowsShowAThumbnailAndTheWholeNameToReadersAndInTheTooltip) {
    const QString longName = QStringLiteral("Screenshot_2026-01-05_13-45-12_holiday_harbour.bmp");
    WriteBitmap(PictureFolder() + longName, Qt::blue, QSize(60, 30));
    WriteBytes(SeqFile(),
               CatalogText(QStringLiteral("[INDEX]\nItems=1\n01=Birds\n[Birds]\nItems=2\n01=red.bmp\n02=%1\n")
                               .arg(longName)
                               .toUtf8()
                               .constData()));
    TFormOrderBMP &page = Open();
    const QModelIndex row = List(page).model()->index(1, 0);
    EXPECT_EQ(List(page).textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(row.data(Qt::ToolTipRole).toString(), longName);
    EXPECT_EQ(row.data(Qt::AccessibleDescriptionRole).toString(), longName);
    EXPECT_EQ(List(page).selectionMode(), QAbstractItemView::ExtendedSelection);
    // Typing the start of a name, cut on screen or not, selects its picture.
    List(page).setFocus();
    QTest::keyClicks(&List(page), QStringLiteral("screenshot_2026"));
    EXPECT_EQ(SelectedRow(page), 1);
    EXPECT_EQ(List(page).SelectedRows(), QList<int>({1}));
    // The thumbnail is read off the window thread, keeping the proportions: blue across, with
    // transparent bands above and below.
    row.data(Qt::DecorationRole);
    ASSERT_TRUE(WaitUntil([&] {
        const QImage thumb = row.data(Qt::DecorationRole).value<QPixmap>().toImage();
        return !thumb.isNull() && thumb.pixelColor(thumb.width() / 2, thumb.height() / 2) == QColor(Qt::blue);
    }));
    const QImage thumb = row.data(Qt::DecorationRole).value<QPixmap>().toImage();
    EXPECT_EQ(qAlpha(thumb.pixel(thumb.width() / 2, 0)), 0);
}

// Built alone: Back asks for the definition page once the changes are saved.
TEST_F(OrderTest, BuiltAloneItAsksForTheDefinitionPageWhenLeft) {
    TFormOrderBMP &page = MakeAlone<TFormOrderBMP>();
    page.OpenSequence(Project(), QStringLiteral("Birds"));
    Click(page, "SpeedButtonDelete");
    Dialogs().QueueAnswer(BoxYes);
    Click(page, "SpeedButtonExit");
    EXPECT_EQ(Value(QStringLiteral("Birds"), QStringLiteral("01")), QStringLiteral("green.bmp"));
    EXPECT_EQ(navigator_.requests, QStringList({"ReturnToSaver"}));
    EXPECT_FALSE(page.isVisible());
}
} // namespace
} // namespace zanto::test
