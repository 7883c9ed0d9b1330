// The real picture-open dialog: its filter as a person reads it, matching names in any letter
// case, the preview of the highlighted file, and several files chosen at once.
#include "PicturePreview.h"
#include "QtDialogs.h"
#include "TestSupport.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace zanto::test {
namespace {

// The dialog as the editor opens it: the bitmaps of `folder`.
OpenPicturesRequest BitmapsIn(const QString &folder) {
    OpenPicturesRequest request;
    request.folder = folder;
    request.filterName = QStringLiteral("Bitmaps");
    request.filterPattern = QStringLiteral("*.BMP");
    return request;
}

// OpenPictures does not return until the dialog closes, so the checks run in a timer callback
// inside the dialog's own event loop. The callback looks at the filter, the list and the preview,
// then names two files and accepts.
TEST(PictureDialogTest, ShowsBitmapsOfAnyCaseWithAPreviewAndReturnsTheChosenFiles) {
    TempFolder folder;
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder / QStringLiteral("red.bmp"), "BMP"));
    ASSERT_TRUE(red.save(folder / QStringLiteral("LOUD.BMP"), "BMP"));
    WriteBytes(folder / QStringLiteral("notes.txt"), "not a picture");

    QtDialogs dialogs;
    OpenPicturesRequest request = BitmapsIn(folder.Path());
    bool inspected = false;
    // Must be queued before OpenPictures is called, as nothing after that call runs while the
    // dialog is open. An ASSERT in here leaves just the lambda, and `inspected` shows that the
    // callback got as far as finding the dialog.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        inspected = true;
        EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))->currentText(),
                  QStringLiteral("Bitmaps (*.BMP)"));
        auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
        QStringList shown;
        // The file model fills in while events are processed, so each try reads the rows afresh
        // until both bitmaps are there. The exact comparison below then catches notes.txt if the
        // filter let it through.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            shown.clear();
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                shown << list->model()->index(row, 0, list->rootIndex()).data().toString();
            // The sort goes by character code, so capitals come first: "LOUD.BMP" before
            // "red.bmp".
            shown.sort();
            return shown.size() >= 2;
        }));
        EXPECT_EQ(shown, QStringList({"LOUD.BMP", "red.bmp"}));
        // The highlighted file shows in the preview.
        auto *preview = dialog->findChild<QLabel *>(QStringLiteral("PicturePreview"));
        ASSERT_NE(preview, nullptr);
        // Nothing is highlighted yet, so the picture seen later must come from the key press.
        EXPECT_TRUE(preview->pixmap().isNull());
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        // A placeholder pixmap shows while a file is being decoded, so the null check below means
        // something only once decoding has ended.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dynamic_cast<PicturePreview &>(*preview).IsDecoding(); }));
        EXPECT_FALSE(preview->pixmap().isNull());
        // QFileDialog reads several names from this field when each is in double quotes with
        // spaces between.
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("\"red.bmp\" \"LOUD.BMP\""));
        // accept is protected in QFileDialog but public in QDialog. The cast gets past that, and
        // the virtual call still runs QFileDialog's own version.
        static_cast<QDialog *>(dialog)->accept(); // as the Open button does
    });
    QStringList chosen = dialogs.OpenPictures(request);
    EXPECT_TRUE(inspected);
    // Sorted so that the test does not depend on the order in which the dialog returns the files.
    chosen.sort();
    EXPECT_EQ(chosen, QStringList({folder / QStringLiteral("LOUD.BMP"), folder / QStringLiteral("red.bmp")}));
}

// The request's first filter stays the one selected at the start, and the extra one follows it at
// index 1. This test switches to the extra filter, previews a photo and cancels, which must give
// an empty list.
TEST(PictureDialogTest, SecondFilterShowsPhotosOfAnyCaseAndPreviewsThemTurnedUpright) {
    TempFolder folder;
    QImage wide(60, 30, QImage::Format_RGB32);
    wide.fill(Qt::green);
    ASSERT_TRUE(wide.save(folder / QStringLiteral("beach.JPG"), "JPEG"));
    ASSERT_TRUE(wide.save(folder / QStringLiteral("map.png"), "PNG"));
    ASSERT_TRUE(wide.save(folder / QStringLiteral("old.bmp"), "BMP"));
    WriteBytes(folder / QStringLiteral("notes.txt"), "not a picture");

    QtDialogs dialogs;
    OpenPicturesRequest request = BitmapsIn(folder.Path());
    request.moreFilters = {{QStringLiteral("All pictures"), QStringLiteral("*.jpg *.png *.bmp")}};
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        inspected = true;
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        // A fatal check, because the lines below use the entry at index 1.
        ASSERT_EQ(types->count(), 2);
        EXPECT_EQ(types->currentIndex(), 0);
        EXPECT_EQ(types->itemText(1), QStringLiteral("All pictures (*.jpg *.png *.bmp)"));
        types->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit types->activated(1);
        auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
        QStringList shown;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            shown.clear();
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                shown << list->model()->index(row, 0, list->rootIndex()).data().toString();
            shown.sort();
            // Three pictures are expected: "*.jpg" has to match beach.JPG too, while notes.txt
            // matches none of the patterns.
            return shown.size() >= 3;
        }));
        EXPECT_EQ(shown, QStringList({"beach.JPG", "map.png", "old.bmp"}));
        auto *preview = dialog->findChild<QLabel *>(QStringLiteral("PicturePreview"));
        ASSERT_NE(preview, nullptr);
        dialog->selectFile(QStringLiteral("beach.JPG"));
        // Sent by hand with the full path, so the announcement of the current file does not rest
        // on what selectFile emits.
        emit dialog->currentChanged(folder / QStringLiteral("beach.JPG"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dynamic_cast<PicturePreview &>(*preview).IsDecoding(); }));
        EXPECT_FALSE(preview->pixmap().isNull());
        // The 60 by 30 picture must still be wider than it is high after scaling.
        EXPECT_GT(preview->pixmap().width(), preview->pixmap().height());
        static_cast<QDialog *>(dialog)->reject();
    });
    EXPECT_TRUE(dialogs.OpenPictures(request).isEmpty());
    EXPECT_TRUE(inspected);
}

// Select all in a folder with a subfolder takes the pictures and leaves the folder; the
// whole-folder button takes the open folder itself.
TEST(PictureDialogTest, SelectAllWithASubfolderTakesThePicturesAndTheWholeFolderButtonTheFolder) {
    TempFolder folder;
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder / QStringLiteral("a.bmp"), "BMP"));
    ASSERT_TRUE(red.save(folder / QStringLiteral("b.bmp"), "BMP"));
    ASSERT_TRUE(QDir().mkpath(folder / QStringLiteral("day 2")));

    QtDialogs dialogs;
    OpenPicturesRequest request = BitmapsIn(folder.Path());
    request.wholeFolderText = QStringLiteral("Whole folder");
    // Both rounds use the same request and folder; the only difference is how the dialog is ended.
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "whole folder" : "select all");
        bool inspected = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            inspected = true;
            auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
            // The rows are a.bmp, b.bmp and the folder "day 2". Selecting before all three are
            // listed would miss some of them.
            EXPECT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) >= 3; }));
            if (whole) {
                auto *button = dialog->findChild<QPushButton *>(QStringLiteral("ButtonWholeFolder"));
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->text(), QStringLiteral("Whole folder"));
                button->click();
                // No accept here: the button itself has to close the dialog, or OpenPictures would
                // not return.
                return;
            }
            list->setFocus();
            QTest::keySequence(list, QKeySequence::SelectAll);
            // The subfolder is selected along with the two bitmaps, so its absence from the result
            // shows that OpenPictures left it out.
            EXPECT_EQ(list->selectionModel()->selectedRows().size(), 3);
            static_cast<QDialog *>(dialog)->accept(); // as the Open button does
        });
        QStringList chosen = dialogs.OpenPictures(request);
        EXPECT_TRUE(inspected);
        chosen.sort();
        // absolutePath gives the folder without a trailing slash, and the dialog must return it in
        // that form.
        if (whole)
            EXPECT_EQ(chosen, QStringList({QDir(folder.Path()).absolutePath()}));
        else
            EXPECT_EQ(chosen,
                      QStringList({folder / QStringLiteral("a.bmp"), folder / QStringLiteral("b.bmp")}));
    }
}

} // namespace
} // namespace zanto::test
