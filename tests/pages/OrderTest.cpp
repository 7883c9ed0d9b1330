// The picture order page: moving and removing pictures, the preview, and writing the new order.
#include "SequencePageTest.h"

#include "Define.h"
#include "ExifFixture.h"
#include "Order.h"
#include "SequenceFile.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

namespace zanto::test {
namespace {

class OrderTest : public SequencePageTest {
protected:
    OrderTest() {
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
    static QListWidget &List(TFormOrderBMP &page) { return *Find<QListWidget>(page, "ListBoxBitmaps"); }
    static QStringList Rows(TFormOrderBMP &page) {
        QStringList rows;
        for (int i = 0; i < List(page).count(); ++i)
            rows.append(List(page).item(i)->text());
        return rows;
    }
    // The row a person sees selected; -1 when none is.
    static int SelectedRow(TFormOrderBMP &page) {
        return ListBoxHasSelection(List(page)) ? List(page).currentRow() : -1;
    }
    // The colour the preview shows, or "hidden".
    static QString Preview(TFormOrderBMP &page) {
        auto *image = Find<QLabel>(page, "ImageFrame");
        if (!image->isVisibleTo(&page))
            return QStringLiteral("hidden");
        return image->pixmap().toImage().pixelColor(0, 0).name();
    }
    // Selects a row as a person does, with the mouse.
    static void ClickRow(TFormOrderBMP &page, int row) {
        QListWidget &list = List(page);
        const QRect rect = list.visualItemRect(list.item(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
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

    QStringList visited;
    QWidget *control = &List(page);
    for (int i = 0; i < 7; ++i) {
        visited << control->objectName();
        control = control->nextInFocusChain();
        while (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(&page))
            control = control->nextInFocusChain();
    }
    EXPECT_EQ(visited, QStringList({"ListBoxBitmaps", "SpeedButtonUp", "SpeedButtonDown", "EditCaption",
                                    "SpeedButtonDelete", "SpeedButtonHelp", "SpeedButtonExit"}));
}

TEST_F(OrderTest, MissingKeysNameTheGlyphButtonsWithTheDefault) {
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
    // The picture fills the frame inside its border.
    auto *image = Find<QLabel>(page, "ImageFrame");
    EXPECT_EQ(image->geometry(), Find<QFrame>(page, "PanelFrame")->contentsRect());
    EXPECT_TRUE(image->hasScaledContents());
}

TEST_F(OrderTest, OpeningHidesTheLastPreviewUntilAPictureLoads) {
    TFormOrderBMP &page = Open();
    ASSERT_EQ(Preview(page), QStringLiteral("#ff0000"));
    page.hide();
    QFile::remove(PictureFolder() + QStringLiteral("red.bmp"));
    Open();
    EXPECT_EQ(Preview(page), QStringLiteral("hidden"));
    ClickRow(page, 1);
    EXPECT_EQ(Preview(page), QStringLiteral("#00ff00"));
}

TEST_F(OrderTest, SequenceWithoutPicturesOpensEmptyAndTheButtonsDoNothing) {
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
        // Moving or removing never changes the preview.
        EXPECT_EQ(Preview(page), previewBefore);
        page.Changed = false;
        page.hide();
    }
}

TEST_F(OrderTest, WithNoRowSelectedTheButtonsDoNothingUntilOneIs) {
    TFormOrderBMP &page = Open();
    ClickRow(page, 2);
    Click(page, "SpeedButtonDelete");
    ASSERT_EQ(SelectedRow(page), -1);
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
    // After a removal the preview keeps the removed picture until a row is chosen; a click on the
    // row that took its place shows that one.
    ClickRow(page, 0);
    Click(page, "SpeedButtonDelete");
    EXPECT_EQ(Preview(page), QStringLiteral("#ff0000"));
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
    ClickRow(page, 1);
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
    ClickRow(page, 1); // a blocking open would never return here
    ASSERT_EQ(Dialogs().boxes.size(), 1u);
    EXPECT_TRUE(Dialogs().boxes[0].text.contains(pipe)) << Dialogs().boxes[0].text.toStdString();
    EXPECT_EQ(Preview(page), QStringLiteral("#ff0000"));
}

TEST_F(OrderTest, AnUnreadableFirstPictureIsReportedAndThePageOpensAllTheSame) {
    WriteBytes(PictureFolder() + QStringLiteral("red.bmp"), "not a bitmap");
    TFormOrderBMP &page = Open();
    EXPECT_EQ(Dialogs().boxes.size(), 1u);
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(Preview(page), QStringLiteral("hidden"));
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
        EXPECT_EQ(QString::fromUtf8(ReadBytes(SeqFile())),
                  QString::fromUtf8(c.file ? CatalogText(c.file) : original));
        EXPECT_FALSE(page.isVisible());
        EXPECT_TRUE(wizard_->FormDefine->isVisible());
        // Picture files are never deleted here.
        EXPECT_TRUE(QFile::exists(PictureFolder() + QStringLiteral("red.bmp")));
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
    EXPECT_EQ(List(page).item(1)->data(Qt::UserRole + 1).toString(), QStringLiteral("Grass"));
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

TEST_F(OrderTest, RefusedSaveKeepsThePageAndItsChanges) {
    TFormOrderBMP &page = Open();
    Click(page, "SpeedButtonDelete");
    SetReadOnly(SeqFile(), true);
    Dialogs().QueueAnswer(BoxYes);
    Click(page, "SpeedButtonExit");
    SetReadOnly(SeqFile(), false);
    ASSERT_EQ(Dialogs().boxes.size(), 2u);
    EXPECT_TRUE(Dialogs().boxes[1].text.startsWith(QStringLiteral("Unable to write to ")));
    EXPECT_TRUE(page.isVisible());
    EXPECT_TRUE(page.Changed);
    EXPECT_FALSE(wizard_->FormDefine->isVisible());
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
