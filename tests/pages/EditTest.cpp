// The sequence editor page: reading a sequence, picking pictures into the project, saving.
#include "SequencePageTest.h"

#include "Define.h"
#include "Edit.h"
#include "Order.h"
#include "SequenceFile.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <atomic>

namespace zanto::test {
namespace {

// Drives the sequence editor page through its widgets on a small project with two sequences, then
// checks the page, the files on disk and the dialogs that were asked for. The constructor writes
// the project before any test body runs, and Open starts the wizard on first use, so a test that
// needs another sequence file or catalogue writes it before calling Open. Answers and picked files
// are queued before the click that uses them. Dialog requests pile up during a test, so a test
// clears the boxes when it wants to look at one step alone.
class EditTest : public SequencePageTest {
protected:
    // Birds has neither an Items key nor pictures, so it opens with an empty list. Trees holds one
    // picture, and old.bmp is really written to the picture folder so that the sequence does not
    // name a file that isn't there.
    EditTest() {
        WriteSequenceFile("[INDEX]\nItems=2\n01=Birds\n02=Trees\nSpeed=30\n[Birds]\nEffect=Spin|6|1\n"
                          "[Trees]\nItems=1\nEffect=Random|6|1\n01=old.bmp\n");
        WriteBitmap(PictureFolder() + QStringLiteral("old.bmp"), Qt::gray);
    }

    // The wizard is started once; later calls open another sequence on the same FormEdit. A
    // reference from an earlier call therefore stays valid, and tests rely on that when they call
    // Open again and drop the result.
    TFormEdit &Open(const QString &name = QStringLiteral("Birds")) {
        if (!wizard_)
            StartOnProject();
        wizard_->FormEdit->OpenSequence(Project(), name);
        return *wizard_->FormEdit;
    }
    // A picked file outside the project.
    QString Picked(const QString &name, QColor color = Qt::blue) {
        // The file lands in picks_, outside the project, so a picked picture has to be copied in.
        // It may carry a name that the picture folder already has, which is how the tests cause
        // clashes.
        const QString path = picks_ / name;
        WriteBitmap(path, color);
        return path;
    }
    static QStringList Pictures(TFormEdit &page) {
        QStringList items;
        auto *list = Find<QComboBox>(page, "ComboBoxBitmaps");
        for (int i = 0; i < list->count(); ++i)
            items.append(list->itemText(i));
        return items;
    }
    // QComboBox gives -1 as its current index when nothing is selected, which is what an empty
    // picture list is expected to show.
    static int Selected(TFormEdit &page) { return Find<QComboBox>(page, "ComboBoxBitmaps")->currentIndex(); }
    static bool Chosen(TFormEdit &page, const char *item) {
        return Find<QRadioButton>(page, item)->isChecked();
    }
    // Uses click() rather than setChecked(), so that the button also emits clicked(), as it does
    // when a user presses it.
    static void Choose(TFormEdit &page, const char *item) { Find<QRadioButton>(page, item)->click(); }
    // The name order is case-sensitive, so capitals come before small letters: "UPPER.BMP",
    // "ZANTO.SEQ", "old.bmp". Expected lists must be written in that order, and they include the
    // sequence file, which lives in the same folder.
    static QStringList Entries(const QString &folder) {
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    TempFolder picks_;
};

TEST_F(EditTest, ControlsAreNamedAndReachedByKeyboardInOrder) {
    TFormEdit &page = Open();
    EXPECT_EQ(AccessibleName(*Find<QWidget>(page, "EditName")), QStringLiteral("Name:"));
    EXPECT_EQ(AccessibleName(*Find<QWidget>(page, "ComboBoxBitmaps")), QStringLiteral("Pictures:"));
    EXPECT_EQ(AccessibleName(*Find<QWidget>(page, "SpeedButtonBrowseBMP")), QStringLiteral("Add pictures"));
    EXPECT_EQ(AccessibleName(*Find<QWidget>(page, "RadioGroupSpeed")), QStringLiteral("Speed"));
    EXPECT_EQ(AccessibleName(*Find<QWidget>(page, "RadioButtonRandom")), QStringLiteral("Random"));
    // The exit, save and help buttons stand in one row at the bottom, in that order.
    QWidget *exit = Find<QWidget>(page, "SpeedButtonExit");
    QWidget *save = Find<QWidget>(page, "SpeedButtonSave");
    QWidget *help = Find<QWidget>(page, "SpeedButtonHelp");
    EXPECT_EQ(exit->y(), save->y());
    EXPECT_EQ(save->y(), help->y());
    EXPECT_LT(exit->x() + exit->width(), save->x());
    EXPECT_LT(save->x() + save->width(), help->x());
    EXPECT_LE(help->x() + help->width(), 483);
    EXPECT_LE(help->y() + help->height(), 365);
    for (const char *above : {"ComboBoxBitmaps", "RadioGroupSpeed", "RadioGroupMethod", "LabelBmp"})
        EXPECT_LE(Find<QWidget>(page, above)->geometry().bottom(), exit->y()) << above;

    // Tab visits each control once; in a radio group only the chosen item (slow, spin).
    QStringList visited;
    QWidget *control = Find<QWidget>(page, "EditName");
    // Ten steps for nine controls: the tenth entry must be EditName again, which shows that the
    // chain closes on itself.
    for (int i = 0; i < 10; ++i) {
        visited << control->objectName();
        control = control->nextInFocusChain();
        // The focus chain also holds widgets that Tab skips. This walk looks only at focus policy
        // and visibility, so a radio button that is not chosen is passed over only if its policy
        // lacks Qt::TabFocus.
        while (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(&page))
            control = control->nextInFocusChain();
    }
    EXPECT_EQ(visited, QStringList({"EditName", "SpeedButtonShow", "ComboBoxBitmaps", "SpeedButtonBrowseBMP",
                                    "RadioButtonSlow", "RadioButtonSpin", "SpeedButtonExit",
                                    "SpeedButtonSave", "SpeedButtonHelp", "EditName"}));
    // Wider than the Tab walk above: a control that takes focus in some other way, such as by a
    // click, needs an accessible name as well.
    for (QWidget *each : page.findChildren<QWidget *>())
        if (each->focusPolicy() != Qt::NoFocus && each->isVisibleTo(&page)) {
            EXPECT_FALSE(AccessibleName(*each).isEmpty()) << each->objectName().toStdString();
        }
}

// The catalogue is in place before Open starts the wizard. It leaves out the text for the medium
// speed to show what a missing entry gives, and puts spaces around "slow" to show that they are
// trimmed.
TEST_F(EditTest, RadioGroupTextsStandAsTheyAreInTheCatalogue) {
    WriteCatalog(
        CatalogText("[EDIT]\nB05=Add|pictures\nSpeedCaption=Sp|eed\nSpeedFast=Fa|st\n"
                    "SpeedSlow= slow \nMethodCaption=Me|thod\nMethodSpin=Sp|in\nMethodRandom=Ran|dom\n"));
    TFormEdit &page = Open();
    EXPECT_EQ(Find<QGroupBox>(page, "RadioGroupSpeed")->title(), QStringLiteral("Sp|eed"));
    EXPECT_EQ(Find<QRadioButton>(page, "RadioButtonFast")->text(), QStringLiteral("Fa|st"));
    EXPECT_EQ(Find<QRadioButton>(page, "RadioButtonMedium")->text(), QString()); // missing: empty
    EXPECT_EQ(Find<QRadioButton>(page, "RadioButtonSlow")->text(), QStringLiteral("slow"));
    EXPECT_EQ(Find<QGroupBox>(page, "RadioGroupMethod")->title(), QStringLiteral("Me|thod"));
    EXPECT_EQ(Find<QRadioButton>(page, "RadioButtonSpin")->text(), QStringLiteral("Sp|in"));
    EXPECT_EQ(Find<QRadioButton>(page, "RadioButtonRandom")->text(), QStringLiteral("Ran|dom"));
    // A button caption still breaks at its "|".
    EXPECT_EQ(TextOf(page, "SpeedButtonBrowseBMP"), QStringLiteral("Add\npictures"));
}

TEST_F(EditTest, OpensWithTheSequenceAsTheFileHoldsIt) {
    struct Case {
        const char *label;
        const char *file;
        QStringList pictures;
        const char *speed;
        const char *method;
    };
    // The speeds 9, 19 and 30 show as fast, medium and slow. In "with pictures" the blank second
    // entry is dropped, leaving two of three, and "spin" is matched in small letters. An empty
    // Effect shows as random, whereas with no file at all the page shows slow and spin.
    const Case cases[] = {
        {"just added",
         "[INDEX]\nItems=1\n01=Birds\nSpeed=30\n[Birds]\nEffect=Spin|6|1\n",
         {},
         "RadioButtonSlow",
         "RadioButtonSpin"},
        {"with pictures",
         "[INDEX]\nSpeed=9\n[Birds]\nItems=3\n01=a.bmp\n02=\n03=b.bmp\nEffect=spin|2|9\n",
         {"a.bmp", "b.bmp"},
         "RadioButtonFast",
         "RadioButtonSpin"},
        {"empty effect",
         "[INDEX]\nSpeed=19\n[Birds]\nItems=1\n01=a.bmp\nEffect=\n",
         {"a.bmp"},
         "RadioButtonMedium",
         "RadioButtonRandom"},
        {"no file", nullptr, {}, "RadioButtonSlow", "RadioButtonSpin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A null file stands for a project without a sequence file. It has to be removed here,
        // because the constructor and the earlier cases have written one.
        if (c.file)
            WriteSequenceFile(c.file);
        else
            QFile::remove(SeqFile());
        TFormEdit &page = Open();
        // Another sequence shown before must not linger.
        Choose(page, "RadioButtonMedium");
        Choose(page, "RadioButtonRandom");
        // Opens the same sequence a second time. The page must set its radio buttons from the file
        // again, even though the name has not changed since the last opening.
        page.OpenSequence(Project(), QStringLiteral("Birds"));
        EXPECT_TRUE(page.isVisible());
        EXPECT_EQ(TextOf(page, "EditName"), QStringLiteral("Birds"));
        EXPECT_EQ(Pictures(page), c.pictures);
        EXPECT_EQ(Selected(page), c.pictures.isEmpty() ? -1 : 0);
        EXPECT_TRUE(Chosen(page, c.speed));
        EXPECT_TRUE(Chosen(page, c.method));
        // The clicks on speed and method before the second opening must leave no mark behind, or
        // leaving an untouched sequence would ask to save it.
        EXPECT_FALSE(page.Changed);
    }
}

// The page exists once the wizard has started, but no sequence has been opened on it. The fast
// speed chosen here differs from the slow one that OpenSequence shows when there is no file.
TEST_F(EditTest, BeforeTheFirstOpeningTheFirstItemsAreChosen) {
    StartOnProject();
    TFormEdit &page = *wizard_->FormEdit;
    EXPECT_TRUE(Chosen(page, "RadioButtonFast"));
    EXPECT_TRUE(Chosen(page, "RadioButtonSpin"));
}

// Speed and method are written by a save but do not set Changed. Leaving therefore shows no
// question, and the new choices are dropped.
TEST_F(EditTest, ChangingOnlySpeedOrMethodAndLeavingAsksAndStoresNothing) {
    const QByteArray before = ReadBytes(SeqFile());
    TFormEdit &page = Open();
    Choose(page, "RadioButtonFast");
    Choose(page, "RadioButtonRandom");
    Click(page, "SpeedButtonExit");
    EXPECT_TRUE(Dialogs().boxes.empty());
    EXPECT_EQ(ReadBytes(SeqFile()), before);
    EXPECT_FALSE(page.isVisible());
    EXPECT_TRUE(wizard_->FormDefine->isVisible());
}

TEST_F(EditTest, CancellingThePictureDialogChangesNothing) {
    const QByteArray before = ReadBytes(SeqFile());
    TFormEdit &page = Open(QStringLiteral("Trees"));
    // Nothing was queued for the picture dialog, so it comes back as if cancelled, while the
    // request itself is still recorded.
    Click(page, "SpeedButtonBrowseBMP");
    ASSERT_EQ(Dialogs().pictureRequests.size(), 1u);
    const OpenPicturesRequest &request = Dialogs().pictureRequests[0];
    // Every kind of picture first (named from the catalogue, bitmaps included), then bitmaps alone.
    EXPECT_EQ(request.filterName, QStringLiteral("Every picture"));
    // The pattern is one string with the wildcards separated by single spaces. It is split so that
    // "*.tif" must be an entry of its own and cannot be met by a part of a longer one.
    const QStringList patterns = request.filterPattern.split(QLatin1Char(' '));
    for (const char *pattern : {"*.jpg", "*.jpeg", "*.png", "*.webp", "*.tif", "*.gif", "*.heic", "*.bmp"})
        EXPECT_TRUE(patterns.contains(QLatin1String(pattern))) << pattern;
    ASSERT_EQ(request.moreFilters.size(), 1);
    EXPECT_EQ(request.moreFilters[0].name, QStringLiteral("Bitmaps"));
    EXPECT_EQ(request.moreFilters[0].patterns, QStringLiteral("*.BMP"));
    EXPECT_TRUE(request.title.isEmpty());
    EXPECT_EQ(Pictures(page), QStringList({"old.bmp"}));
    EXPECT_FALSE(page.Changed);
    Click(page, "SpeedButtonExit");
    EXPECT_TRUE(Dialogs().boxes.empty());
    EXPECT_EQ(ReadBytes(SeqFile()), before);
}

TEST_F(EditTest, ThePictureDialogOpensInThePicturesFolderThenWhereTheLastPickWasMade) {
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    // The pictures folder is expected to fall back to the home folder, so that folder has to
    // exist.
    QDir().mkpath(home);
    TFormEdit &page = Open(QStringLiteral("Trees"));
    Click(page, "SpeedButtonBrowseBMP"); // cancelled: no pick made
    const QString red = Picked(QStringLiteral("red.bmp"), Qt::red);
    Dialogs().QueuePictures({red});
    Click(page, "SpeedButtonBrowseBMP");
    Click(page, "SpeedButtonBrowseBMP");
    // The first request was cancelled and left nothing to remember. The second opened before its
    // own pick was made, so it still shows the pictures folder. The third is the first that can
    // open in the folder of red.bmp.
    ASSERT_EQ(Dialogs().pictureRequests.size(), 3u);
    EXPECT_EQ(Dialogs().pictureRequests[0].folder, UserPicturesFolder());
    EXPECT_EQ(QDir(Dialogs().pictureRequests[0].folder), QDir(home)) << "no pictures folder here";
    EXPECT_EQ(Dialogs().pictureRequests[1].folder, UserPicturesFolder());
    EXPECT_EQ(Dialogs().pictureRequests[2].folder, QFileInfo(red).absolutePath());

    // After a restart (a page that remembers nothing) it opens there again; a folder gone since
    // gives the pictures folder.
    page.LastPickFolder.clear();
    // With LastPickFolder empty, the page has to get the folder from somewhere outside itself,
    // since the expected result is still the folder of the last pick.
    Click(page, "SpeedButtonBrowseBMP");
    EXPECT_EQ(Dialogs().pictureRequests.back().folder, QFileInfo(red).absolutePath());
    QFile::remove(red);
    // This folder is picks_ itself, so nothing more can be picked from it in this test. The
    // remembered path now leads nowhere, which is the case the next click checks.
    ASSERT_TRUE(QDir(QFileInfo(red).absolutePath()).removeRecursively());
    page.LastPickFolder.clear();
    Click(page, "SpeedButtonBrowseBMP");
    EXPECT_EQ(Dialogs().pictureRequests.back().folder, UserPicturesFolder());
}

TEST_F(EditTest, PickedPicturesAreCopiedAtOnceAndAppendedInOrder) {
    // "old.bmp" is picked again from elsewhere: it replaces the project's file and is appended again.
    const QString red = Picked(QStringLiteral("red.bmp"), Qt::red);
    // Green here, while the project's own old.bmp is gray, so comparing the bytes below shows
    // whether the stored file was really replaced.
    const QString old = Picked(QStringLiteral("old.bmp"), Qt::green);
    const QString upper = Picked(QStringLiteral("UPPER.BMP"), Qt::yellow);
    TFormEdit &page = Open(QStringLiteral("Trees"));
    const QByteArray before = ReadBytes(SeqFile());
    Dialogs().QueuePictures({red, old, upper});
    Click(page, "SpeedButtonBrowseBMP");
    // The old entry stays first and the three picks follow in the order given. The list names
    // old.bmp twice, but both entries stand for one stored file, so the folder listing has it
    // once.
    EXPECT_EQ(Pictures(page), QStringList({"old.bmp", "red.bmp", "old.bmp", "UPPER.BMP"}));
    // The last picture added becomes the selected one: one old and three new entries make index 3.
    EXPECT_EQ(Selected(page), 3);
    EXPECT_TRUE(page.Changed);
    EXPECT_TRUE(Dialogs().boxes.empty());
    EXPECT_EQ(Entries(PictureFolder()), QStringList({"UPPER.BMP", "ZANTO.SEQ", "old.bmp", "red.bmp"}));
    for (const QString &name :
         {QStringLiteral("red.bmp"), QStringLiteral("old.bmp"), QStringLiteral("UPPER.BMP")})
        EXPECT_EQ(ReadBytes(PictureFolder() + name), ReadBytes(picks_ / name)) << name.toStdString();
    // Not yet in the sequence file: that waits for a save.
    EXPECT_EQ(ReadBytes(SeqFile()), before);

    // Leaving asks; No keeps the file as it was and the copied pictures where they are.
    Dialogs().QueueAnswer(BoxNo);
    Click(page, "SpeedButtonExit");
    ASSERT_EQ(Dialogs().boxes.size(), 1u);
    EXPECT_EQ(Dialogs().boxes[0].caption, QStringLiteral("Changed"));
    EXPECT_EQ(Dialogs().boxes[0].text, QStringLiteral("Save it?"));
    EXPECT_EQ(ReadBytes(SeqFile()), before);
    EXPECT_TRUE(QFile::exists(PictureFolder() + QStringLiteral("red.bmp")));
    EXPECT_FALSE(page.isVisible());
    EXPECT_TRUE(wizard_->FormDefine->isVisible());
}

TEST_F(EditTest, PhotosAreAppendedCompressedAndNewNamesAndUnreadableFilesAreReported) {
    // The format is given outright because QImage::save would otherwise choose it from the
    // extension, and "old.png" would become a real PNG. EXPECT_TRUE is used because the ASSERT
    // macros return without a value, which a lambda returning a path cannot do.
    const auto photo = [this](const QString &name, QColor color) {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(color);
        const QString path = picks_ / name;
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    };
    QDir(picks_.Path()).mkdir(QStringLiteral("phone"));
    const QString beach = photo(QStringLiteral("beach.jpg"), Qt::yellow);
    // Differs from the first photo's name only in the case of its extension. That still counts as
    // a clash, so the picture gets a new name even where the file system would keep both.
    const QString otherBeach = photo(QStringLiteral("phone/beach.JPG"), Qt::cyan);
    // A JPEG under another extension is kept as the JPEG it is, "old.JPG" ("old.bmp" is in the folder).
    const QString old = photo(QStringLiteral("old.png"), Qt::red);
    const QString broken = picks_ / QStringLiteral("broken.jpg");
    // The first two bytes are those of a JPEG, but no image follows them. The file must be refused
    // because it cannot be read, and not accepted on its opening bytes.
    WriteBytes(broken, "\xFF\xD8 not really a photo");
    TFormEdit &page = Open(QStringLiteral("Trees"));
    Dialogs().QueuePictures({beach, broken, otherBeach, old});
    Click(page, "SpeedButtonBrowseBMP");
    // beach.jpg keeps its name, phone/beach.JPG becomes beach-2.JPG, and old.png is stored as
    // old.JPG beside old.bmp. The unreadable file drops out without stopping the ones after it.
    EXPECT_EQ(Pictures(page), QStringList({"old.bmp", "beach.jpg", "beach-2.JPG", "old.JPG"}));
    EXPECT_EQ(Selected(page), 3);
    EXPECT_TRUE(page.Changed);
    EXPECT_EQ(Entries(PictureFolder()),
              QStringList({"ZANTO.SEQ", "beach-2.JPG", "beach.jpg", "old.JPG", "old.bmp"}));
    // The stored photo equals the picked one byte for byte, so it was not decoded and compressed
    // again.
    EXPECT_EQ(ReadBytes(PictureFolder() + QStringLiteral("beach.jpg")), ReadBytes(beach));
    // The error box comes first and the report of new names second. The second lists only the
    // clash that got a number: old.png stored as old.JPG is not mentioned in it.
    ASSERT_EQ(Dialogs().boxes.size(), 2u);
    EXPECT_EQ(Dialogs().boxes[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(Dialogs().boxes[0].text, QStringLiteral("Not a picture:\n") + QDir::toNativeSeparators(broken) +
                                           QStringLiteral(": No picture"));
    EXPECT_EQ(Dialogs().boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(Dialogs().boxes[1].caption, QStringLiteral("ZANTO Wizard"));
    EXPECT_EQ(Dialogs().boxes[1].text, QStringLiteral("Renamed:\nbeach.JPG \u2192 beach-2.JPG"));
    EXPECT_EQ(Dialogs().boxes[1].icon, BoxIcon::Information);

    // Saved, the sequence names the stored pictures.
    Click(page, "SpeedButtonSave");
    EXPECT_EQ(ReadPictures(SeqFile(), QStringLiteral("Trees")),
              QStringList({"old.bmp", "beach.jpg", "beach-2.JPG", "old.JPG"}));
}

TEST_F(EditTest, PicturesFromThePictureFolderItselfAreAppendedWithoutACopy) {
    TFormEdit &page = Open();
    // Atomic, so that the count stays right if the hook is called from a thread other than the
    // test's.
    std::atomic<int> copies{0};
    ScopedFileFault watch([&copies](FileOp op, const QString &) {
        if (op == FileOp::Copy)
            ++copies;
        // False lets the file operation go on as usual, so this hook only counts. Returning true
        // makes the operation fail, as other tests here do.
        return false;
    });
    const QByteArray before = ReadBytes(PictureFolder() + QStringLiteral("old.bmp"));
    // The same file twice: a sequence may show a picture more than once, so both picks are
    // appended.
    Dialogs().QueuePictures(
        {PictureFolder() + QStringLiteral("old.bmp"), PictureFolder() + QStringLiteral("old.bmp")});
    Click(page, "SpeedButtonBrowseBMP");
    EXPECT_EQ(copies.load(), 0);
    EXPECT_EQ(Pictures(page), QStringList({"old.bmp", "old.bmp"}));
    EXPECT_EQ(Selected(page), 1);
    EXPECT_EQ(ReadBytes(PictureFolder() + QStringLiteral("old.bmp")), before);
    EXPECT_TRUE(page.Changed);
}

TEST_F(EditTest, PicturesThatCannotBeInTheSequenceAreReportedAndLeftOut) {
    const QString good = Picked(QStringLiteral("good.bmp"));
    const QString failing = Picked(QStringLiteral("fails.bmp"));
    const QString blank = Picked(QStringLiteral(" blank.bmp"));
    const QString spaced = Picked(QStringLiteral(" spaced.png")); // converted: its bitmap name is refused
    const QString last = Picked(QStringLiteral("last.bmp"));
    // For a copy, the hook is given the path of the picked file. Only fails.bmp is made to fail,
    // so the pictures after it show that the run goes on.
    ScopedFileFault fault([](FileOp op, const QString &path) {
        return op == FileOp::Copy && path.endsWith(QStringLiteral("/fails.bmp"));
    });
    TFormEdit &page = Open();
    Dialogs().QueuePictures({good, failing, blank, spaced, last});
    Click(page, "SpeedButtonBrowseBMP");
    EXPECT_EQ(Pictures(page), QStringList({"good.bmp", "last.bmp"}));
    EXPECT_EQ(Selected(page), 1);
    // The failed copy leaves nothing behind in the picture folder, and neither do the two files
    // with refused names.
    EXPECT_EQ(Entries(PictureFolder()), QStringList({"ZANTO.SEQ", "good.bmp", "last.bmp", "old.bmp"}));
    // Five picks give two boxes and not three: the refused names share one, with a line for each
    // file, and the failed copy has the other. The refused names are reported first.
    ASSERT_EQ(Dialogs().boxes.size(), 2u);
    EXPECT_EQ(Dialogs().boxes[0].text, QStringLiteral("Bad name:\n%1\n%2").arg(blank, spaced));
    EXPECT_EQ(Dialogs().boxes[1].text, QStringLiteral("Not copied:\n%1").arg(failing));
    for (const BoxRequest &box : Dialogs().boxes) {
        EXPECT_EQ(box.caption, QStringLiteral("Error"));
        EXPECT_EQ(box.icon, BoxIcon::Error);
        EXPECT_EQ(box.buttons, unsigned(BoxOk));
    }
    // What was appended saves; the file never names a picture that is not there.
    Dialogs().boxes.clear();
    Click(page, "SpeedButtonSave");
    EXPECT_EQ(ReadPictures(SeqFile(), QStringLiteral("Birds")), QStringList({"good.bmp", "last.bmp"}));
    EXPECT_EQ(BoxTexts(), QStringList({"Done!"}));
}

TEST_F(EditTest, NothingCopiedSetsNoMark) {
    const QString failing = Picked(QStringLiteral("fails.bmp"));
    ScopedFileFault fault([](FileOp op, const QString &) { return op == FileOp::Copy; });
    TFormEdit &page = Open(QStringLiteral("Trees"));
    Dialogs().QueuePictures({failing});
    Click(page, "SpeedButtonBrowseBMP");
    EXPECT_EQ(Pictures(page), QStringList({"old.bmp"}));
    EXPECT_EQ(Selected(page), 0);
    // The mark follows what was appended and not the attempt, so leaving after a pick that failed
    // altogether would not ask to save.
    EXPECT_FALSE(page.Changed);
    EXPECT_EQ(BoxTexts(), QStringList({QStringLiteral("Not copied:\n%1").arg(failing)}));
}

TEST_F(EditTest, CancelledCopyAppendsOnlyPicturesCopiedWhole) {
    const QString a = Picked(QStringLiteral("a.bmp"));
    const QString b = Picked(QStringLiteral("b.bmp"));
    const QString c = Picked(QStringLiteral("c.bmp"));
    TFormEdit &page = Open();
    // Without a delay the progress dialog shows at once. Three small bitmaps could otherwise be
    // copied before it appeared, and there would be nothing to cancel.
    page.CopyProgressDelayMs = 0;
    // While b is copied the user presses Cancel in the progress dialog.
    std::atomic<bool> pressed{false};
    ScopedFileFault cancelDuringB([&](FileOp op, const QString &path) {
        // The exchange sits last in the condition, so the flag is set only when b is being copied.
        // It also lets the cancel be posted once, even if the hook is called for b again.
        if (op == FileOp::Copy && path == b && !pressed.exchange(true)) {
            // The hook may run outside the page's thread, where widgets must not be touched. The
            // queued call runs the checks and the cancel in the page's own event loop, while the
            // copy of b goes on.
            QMetaObject::invokeMethod(
                &page,
                [&page] {
                    auto *progress = page.findChild<QProgressDialog *>();
                    // A failed ASSERT here leaves only the lambda. The dialog would then not be
                    // cancelled, and the checks after the click would fail too.
                    ASSERT_NE(progress, nullptr);
                    EXPECT_TRUE(progress->isVisible());
                    // The activity, the picture, how far it is and the time left.
                    EXPECT_TRUE(progress->labelText().startsWith(QStringLiteral("Copying...\n")))
                        << progress->labelText().toStdString();
                    // Either 2 or 3 is accepted as the current picture, because the queued call
                    // may run just after the copy has moved on from b.
                    EXPECT_TRUE(progress->labelText().contains(
                        QRegularExpression(QStringLiteral("\n[23] of 3\n\\d+:\\d\\d left$"))))
                        << progress->labelText().toStdString();
                    EXPECT_EQ(progress->windowTitle(), QStringLiteral("ZANTO Wizard"));
                    EXPECT_LE((progress->geometry().center() - page.geometry().center()).manhattanLength(),
                              8);
                    progress->cancel();
                },
                Qt::QueuedConnection);
        }
        return false;
    });
    Dialogs().QueuePictures({a, b, c});
    Click(page, "SpeedButtonBrowseBMP");
    EXPECT_TRUE(pressed.load());
    // b was under way when Cancel was pressed. It is finished and kept, while c is left out of
    // both the list and the folder.
    EXPECT_EQ(Pictures(page), QStringList({"a.bmp", "b.bmp"}));
    EXPECT_EQ(Entries(PictureFolder()), QStringList({"ZANTO.SEQ", "a.bmp", "b.bmp", "old.bmp"}));
    // After the stop the user is told how many came in.
    EXPECT_EQ(BoxTexts(), QStringList({"Stopped: 2 of 3 added"}));
    EXPECT_EQ(page.findChild<QProgressDialog *>(), nullptr);
    EXPECT_TRUE(Find<QWidget>(page, "SpeedButtonBrowseBMP")->isEnabled());
    EXPECT_TRUE(page.Changed);
}

TEST_F(EditTest, SaveWritesTheSequenceAndTheProjectSpeed) {
    struct Case {
        const char *label;
        const char *speed;
        const char *method;
        QStringList picked;
        const char *expected;
    };
    // Slow is written as 30 and medium as 15. The saved sequence is expected after Trees, although
    // it stood before it, with its number in INDEX unchanged. An empty list is written as Items=0.
    const Case cases[] = {
        {"empty list",
         "RadioButtonSlow",
         "RadioButtonSpin",
         {},
         "[INDEX]\nItems=2\n01=Birds\n02=Trees\nSpeed=30\n[Trees]\nItems=1\nEffect=Random|6|1\n01=old.bmp\n"
         "[Birds]\nItems=0\nEffect=Spin|6|1\n"},
        {"two pictures",
         "RadioButtonMedium",
         "RadioButtonRandom",
         {"a.bmp", "b.bmp"},
         "[INDEX]\nItems=2\n01=Birds\n02=Trees\nSpeed=15\n[Trees]\nItems=1\nEffect=Random|6|1\n01=old.bmp\n"
         "[Birds]\nItems=2\nEffect=Random|6|1\n01=a.bmp\n02=b.bmp\n"},
    };
    const QByteArray original = ReadBytes(SeqFile());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The case before has saved its own result, so the starting file is put back. Otherwise
        // the second case would begin with the first one's sections.
        WriteBytes(SeqFile(), original);
        Dialogs().boxes.clear();
        TFormEdit &page = Open();
        QStringList picked;
        for (const QString &name : c.picked)
            picked.append(Picked(name));
        if (!picked.isEmpty()) {
            Dialogs().QueuePictures(picked);
            Click(page, "SpeedButtonBrowseBMP");
        }
        Choose(page, c.speed);
        Choose(page, c.method);
        Click(page, "SpeedButtonSave");
        // The whole file is compared, which also shows that saving Birds leaves the Trees section
        // as it was.
        EXPECT_EQ(QString::fromUtf8(ReadBytes(SeqFile())), QString::fromUtf8(CatalogText(c.expected)));
        EXPECT_EQ(BoxTexts(), QStringList({"Done!"}));
        EXPECT_FALSE(page.Changed);
        // Saved: leaving asks nothing.
        Click(page, "SpeedButtonExit");
        // The one box is the "Done!" from the save; a question on leaving would make it two.
        EXPECT_EQ(Dialogs().boxes.size(), 1u);
    }
}

// The Show menu's options are stored by the save button with the sequence, and read back on opening.
TEST_F(EditTest, ShowOptionsAreSavedWithTheSequenceAndShownAgain) {
    TFormEdit &page = Open();
    auto *show = Find<QToolButton>(page, "SpeedButtonShow");
    EXPECT_EQ(AccessibleName(*show), QStringLiteral("Show"));
    ASSERT_NE(show->menu(), nullptr);
    const auto action = [&page](const char *name) {
        return page.findChild<QAction *>(QString::fromLatin1(name));
    };
    EXPECT_TRUE(action("ActionCaptionNone")->isChecked());
    for (const char *name : {"ActionShuffle", "ActionPanZoom", "ActionEachScreen"})
        EXPECT_FALSE(action(name)->isChecked()) << name;

    // Options alone set no mark, as the speed does not: leaving stores nothing.
    const QByteArray before = ReadBytes(SeqFile());
    // trigger() switches a checkable action over, as choosing it in the menu does.
    action("ActionShuffle")->trigger();
    Click(page, "SpeedButtonExit");
    EXPECT_TRUE(Dialogs().boxes.empty());
    EXPECT_EQ(ReadBytes(SeqFile()), before);

    // A photo with its date taken, picked and saved with the options on.
    const QString photo = picks_ / QStringLiteral("dated.jpg");
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    ASSERT_TRUE(image.save(photo, "JPEG"));
    QByteArray bytes = ReadBytes(photo);
    // An APP1 "Exif" segment whose TIFF block holds only "DateTime" in IFD0.
    const QByteArray tiff =
        QByteArray("II*\0\x08\0\0\0\x01\0\x32\x01\x02\0\x14\0\0\0\x1a\0\0\0\0\0\0\0", 26) +
        QByteArray("2021:06:07 08:09:10", 20);
    // The lengths are given outright because the data contains zero bytes, at which a plain C
    // string would end. The block comes to 6 + 26 + 20 = 52 bytes.
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    // The segment goes in after the two bytes that open a JPEG. Its length field counts itself but
    // not the marker before it, high byte first: 52 + 2 = 54, so the bytes are 0 and 54.
    bytes.insert(2, QByteArray("\xFF\xE1", 2) + char((body.size() + 2) >> 8) +
                        char((body.size() + 2) & 0xFF) + body);
    WriteBytes(photo, bytes);
    Open(QStringLiteral("Trees"));
    Dialogs().QueuePictures({photo});
    Click(page, "SpeedButtonBrowseBMP");
    // Because trigger() switches over, this turns shuffle on only if opening Trees has cleared the
    // unsaved choice made on Birds. Order=Shuffle in the file below shows that it did.
    action("ActionShuffle")->trigger();
    action("ActionCaptionDate")->trigger();
    action("ActionEachScreen")->trigger();
    Click(page, "SpeedButtonSave");
    // Screens=Each goes into INDEX and so holds for the whole project, while Order and Caption
    // belong to Trees. Taken02 carries the number of the second picture; old.bmp gets no such
    // line. The date is stored with dashes where the photo has colons.
    EXPECT_EQ(QString::fromUtf8(ReadBytes(SeqFile())),
              QString::fromUtf8(CatalogText("[INDEX]\nItems=2\n01=Birds\n02=Trees\nSpeed=30\nScreens=Each\n"
                                            "[Birds]\nEffect=Spin|6|1\n[Trees]\nItems=2\nEffect=Random|6|1\n"
                                            "Order=Shuffle\nCaption=Date\n01=old.bmp\n02=dated.jpg\n"
                                            "Taken02=2021-06-07 08:09:10\n")));

    // Opened again, another sequence shows its own options and the saver's screens option.
    Open(QStringLiteral("Birds"));
    EXPECT_FALSE(action("ActionShuffle")->isChecked());
    EXPECT_TRUE(action("ActionCaptionNone")->isChecked());
    // Stays on although it was chosen while Trees was open, because it is read from INDEX and not
    // from the section of the sequence.
    EXPECT_TRUE(action("ActionEachScreen")->isChecked());
    Open(QStringLiteral("Trees"));
    EXPECT_TRUE(action("ActionShuffle")->isChecked());
    EXPECT_TRUE(action("ActionCaptionDate")->isChecked());
    EXPECT_FALSE(action("ActionPanZoom")->isChecked());
}

TEST_F(EditTest, YesOnLeavingSavesAndARefusedSaveKeepsThePage) {
    const QString a = Picked(QStringLiteral("a.bmp"));
    TFormEdit &page = Open();
    Dialogs().QueuePictures({a});
    Click(page, "SpeedButtonBrowseBMP");

    // Makes the save started by the Yes answer fail. The queued answer has to be in place before
    // the click, as the question comes up during it.
    SetReadOnly(SeqFile(), true);
    Dialogs().QueueAnswer(BoxYes);
    Click(page, "SpeedButtonExit");
    // Undone before the first ASSERT, so that a failed check cannot end the test with the file
    // still read-only. The second try below needs it writable too.
    SetReadOnly(SeqFile(), false);
    ASSERT_EQ(Dialogs().boxes.size(), 2u);
    // The save question keeps Yes, its first button, as default.
    EXPECT_EQ(Dialogs().boxes[0].defaultButton, BoxNoButton);
    EXPECT_TRUE(Dialogs().boxes[1].text.startsWith(QStringLiteral("Unable to write to ")));
    // A save that fails must not lose the user's work: the page stays open and keeps its mark, so
    // the next Exit asks again.
    EXPECT_TRUE(page.isVisible());
    EXPECT_TRUE(page.Changed);
    EXPECT_FALSE(wizard_->FormDefine->isVisible());

    Dialogs().boxes.clear();
    Dialogs().QueueAnswer(BoxYes);
    Click(page, "SpeedButtonExit");
    EXPECT_EQ(BoxTexts(), QStringList({"Save it?", "Done!"}));
    EXPECT_EQ(ReadPictures(SeqFile(), QStringLiteral("Birds")), QStringList({"a.bmp"}));
    EXPECT_FALSE(page.isVisible());
    EXPECT_TRUE(wizard_->FormDefine->isVisible());
}

// The speed is kept once for the project, in INDEX, and the method in the section of its sequence.
// Trees therefore shows the fast speed saved with Birds but keeps its own random method.
TEST_F(EditTest, TheSpeedSavedWithOneSequenceShowsWithAnother) {
    TFormEdit &page = Open(QStringLiteral("Birds"));
    Choose(page, "RadioButtonFast");
    Click(page, "SpeedButtonSave");
    Click(page, "SpeedButtonExit");
    Open(QStringLiteral("Trees"));
    EXPECT_TRUE(Chosen(page, "RadioButtonFast"));
    EXPECT_TRUE(Chosen(page, "RadioButtonRandom"));
    EXPECT_EQ(Value(QStringLiteral("INDEX"), QStringLiteral("Speed")), QStringLiteral("1"));
}

} // namespace
} // namespace zanto::test

namespace zanto::test {
namespace {

TEST_F(EditTest, SpeedAndMethodAreChosenWithTheKeyboard) {
    TFormEdit &page = Open();
    // focusWidget() gives null while no window of the program has the focus, and the key presses
    // below would then have no target.
    QApplication::setActiveWindow(&page);
    Find<QWidget>(page, "SpeedButtonBrowseBMP")->setFocus();
    // Looks up the focused widget on every press, since Tab and the arrow keys move the focus from
    // one control to the next.
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("RadioButtonSlow"));
    // The group runs fast, medium, slow, so two steps up from slow reach fast. Moving with the
    // arrow keys also chooses the item.
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_TRUE(Chosen(page, "RadioButtonFast"));
    // One Tab leaves the group from whichever item is chosen and lands on the chosen item of the
    // next group, not on the medium speed.
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("RadioButtonSpin"));
    press(Qt::Key_Down);
    EXPECT_TRUE(Chosen(page, "RadioButtonRandom"));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("SpeedButtonExit"));
}

// Built alone: picked pictures go into the picture folder of the project the page was opened on,
// whichever was opened before; Back asks for the definition page.
TEST_F(EditTest, BuiltAloneItCopiesIntoThePictureFolderOfTheProjectItWasOpenedOn) {
    const QString cats = projects_ / QStringLiteral("Cats/");
    WriteBytes(cats + QStringLiteral("ZANTO/ZANTO.SEQ"),
               CatalogText("[INDEX]\nItems=1\n01=Cats\nSpeed=30\n[Cats]\nEffect=Spin|6|1\n"));
    TFormEdit &page = MakeAlone<TFormEdit>();
    const QString red = Picked(QStringLiteral("red.bmp"), Qt::red);
    // One page serves both projects in turn. If it held on to the picture folder of the first, the
    // second round would find no red.bmp under Cats.
    for (const auto &[project, sequence] :
         {std::pair{Project(), QStringLiteral("Birds")}, std::pair{cats, QStringLiteral("Cats")}}) {
        page.OpenSequence(project, sequence);
        Dialogs().QueuePictures({red});
        Click(page, "SpeedButtonBrowseBMP");
        EXPECT_EQ(Pictures(page), QStringList({"red.bmp"})) << sequence.toStdString();
        EXPECT_EQ(ReadBytes(project + QStringLiteral("ZANTO/red.bmp")), ReadBytes(red))
            << sequence.toStdString();
        // Clears the mark, so that neither opening the next project nor the final Exit has unsaved
        // changes to ask about.
        Click(page, "SpeedButtonSave");
    }
    Click(page, "SpeedButtonExit");
    // With no wizard around it, the page hides itself and passes the change of page to the
    // navigator, whose requests are recorded here.
    EXPECT_EQ(navigator_.requests, QStringList({"ReturnToSaver"}));
    EXPECT_FALSE(page.isVisible());
}
// Pictures as people keep them: a folder with subfolders, whole or as a selection, or dropped from
// a file manager; pictures only, in name order.
TEST_F(EditTest, AWholeFolderAndADropOfFilesAndFoldersArePickedInNameOrder) {
    const QString holiday = picks_ / QStringLiteral("holiday");
    MakeFolder(holiday + QStringLiteral("/day 2"));
    MakeFolder(holiday + QStringLiteral("/day 1"));
    // A hidden folder, as its name starts with a dot. The picture in it must not be picked along
    // with the others.
    MakeFolder(holiday + QStringLiteral("/.thumbnails"));
    WriteBitmap(holiday + QStringLiteral("/b.bmp"), Qt::red);
    WriteBitmap(holiday + QStringLiteral("/a.bmp"), Qt::green);
    WriteBitmap(holiday + QStringLiteral("/day 1/c.bmp"), Qt::blue);
    WriteBitmap(holiday + QStringLiteral("/day 2/d.bmp"), Qt::yellow);
    WriteBitmap(holiday + QStringLiteral("/.thumbnails/t.bmp"), Qt::black);
    WriteBytes(holiday + QStringLiteral("/notes.txt"), "not a picture");
    // A link back into the same tree. Following it would add c.bmp a second time, and a link to a
    // parent folder could lead round without end.
    ASSERT_TRUE(QFile::link(holiday + QStringLiteral("/day 1"), holiday + QStringLiteral("/linked")));

    // The picture dialog's whole-folder button gives the folder.
    TFormEdit &page = Open();
    Dialogs().QueuePictures({holiday});
    Click(page, "SpeedButtonBrowseBMP");
    // The folder's own pictures come first, in name order, and then those of day 1 and day 2. The
    // text file, the hidden folder and the link add nothing.
    EXPECT_EQ(Pictures(page), QStringList({"a.bmp", "b.bmp", "c.bmp", "d.bmp"}));
    EXPECT_EQ(Dialogs().pictureRequests.back().wholeFolderText, QStringLiteral("Whole folder"));
    EXPECT_TRUE(page.Changed);
    // When a whole folder is picked, that folder itself is remembered, and not the one that
    // contains it.
    EXPECT_EQ(page.LastPickFolder, holiday);

    // Files and a folder dropped from outside.
    Open(QStringLiteral("Trees"));
    const QString loose = Picked(QStringLiteral("loose.bmp"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(loose), QUrl::fromLocalFile(holiday + QStringLiteral("/day 2"))});
    // The events are sent straight to the page, with no window system between. In a real drag the
    // drop arrives only if this first event was accepted, so that is checked as well.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&page, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&page, &drop);
    // loose.bmp stands before d.bmp, so the names are not sorted across the items that were
    // dropped.
    EXPECT_EQ(Pictures(page), QStringList({"old.bmp", "loose.bmp", "d.bmp"}));
    EXPECT_EQ(ReadBytes(PictureFolder() + QStringLiteral("d.bmp")),
              ReadBytes(holiday + QStringLiteral("/day 2/d.bmp")));
    EXPECT_TRUE(BoxTexts().isEmpty());
}

TEST_F(EditTest, TheShowButtonNamesTheOptionsThatAreOnAndTheMenuStaysOpen) {
    TFormEdit &page = Open();
    auto *button = Find<QToolButton>(page, "SpeedButtonShow");
    EXPECT_EQ(button->text(), QStringLiteral("Show"));
    auto *menu = button->menu();
    const auto action = [&](const char *name) {
        return menu->findChild<QAction *>(QString::fromLatin1(name));
    };
    // popup() returns at once, where exec() would hold the test until the menu was closed.
    menu->popup(page.mapToGlobal(QPoint(100, 100)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (const char *name : {"ActionShuffle", "ActionPanZoom", "ActionCaptionDate"}) {
        // Return chooses the active action. A plain QMenu closes when an action is chosen, so the
        // check after each key press shows that this menu stays open for several choices.
        menu->setActiveAction(action(name));
        QTest::keyClick(menu, Qt::Key_Return);
        EXPECT_TRUE(menu->isVisible()) << name;
    }
    EXPECT_TRUE(action("ActionShuffle")->isChecked());
    EXPECT_TRUE(action("ActionCaptionDate")->isChecked());
    // The button lists the options that are on in short words, and the accessible name follows it,
    // so a screen reader hears the same state.
    EXPECT_EQ(button->text(), QStringLiteral("Show: shuffle, pan, date"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Show: shuffle, pan, date"));
    menu->hide();
}

TEST_F(EditTest, TheNameFieldRenamesTheSequenceWithEveryKeyOrRefusesTheName) {
    // The words of the first picture begin with a space inside their quotes. The file expected
    // after the rename has them without it, so the save trims them as well.
    WriteSequenceFile(
        "[INDEX]\nItems=2\n01=Birds\n02=Trees\nSpeed=30\n[Birds]\nEffect=Spin|6|1\n"
        "[Trees]\nItems=1\nEffect=Random|6|1\nCaption=Words\n01=old.bmp\nWords01=\" in the park\"\n");
    TFormEdit &page = Open(QStringLiteral("Trees"));
    auto *name = Find<QLineEdit>(page, "EditName");
    // "Birds" belongs to the other sequence, and "birds" shows that case makes no difference to
    // that. "IND[EX" is refused for its bracket, a character that marks section names in the file.
    for (const char *refused : {"Birds", "birds", "IND[EX"}) {
        SCOPED_TRACE(refused);
        name->setText(QString::fromLatin1(refused));
        Dialogs().boxes.clear();
        Click(page, "SpeedButtonSave");
        EXPECT_EQ(BoxTexts(), QStringList({QLatin1String(refused) == QLatin1String("IND[EX")
                                               ? QStringLiteral("Bad sequence name.")
                                               : QStringLiteral("Taken: %1.").arg(QLatin1String(refused))}));
        EXPECT_EQ(page.SequenceName, QStringLiteral("Trees"));
    }
    // The spaces around the name are trimmed before it is stored, so the sequence becomes
    // "Forest".
    name->setText(QStringLiteral(" Forest "));
    Dialogs().boxes.clear();
    QTest::keyClick(name, Qt::Key_Return); // Enter in the field saves
    EXPECT_EQ(BoxTexts(), QStringList({"Done!"}));
    EXPECT_EQ(page.SequenceName, QStringLiteral("Forest"));
    // The name changes both in INDEX and in the section heading. The number, the pictures, the
    // caption setting and the words stay with the sequence.
    EXPECT_EQ(ReadBytes(SeqFile()).toStdString(),
              CatalogText("[INDEX]\nItems=2\n01=Birds\n02=Forest\nSpeed=30\n[Birds]\nEffect=Spin|6|1\n"
                          "[Forest]\nItems=1\nEffect=Random|6|1\nCaption=Words\n01=old.bmp\n"
                          "Words01=\"in the park\"\n")
                  .toStdString());
}

// The order page's own-words field says when the sequence's caption would not show them.
TEST_F(EditTest, TheOrderPageSaysWhenOwnWordsAreNotShown) {
    WriteSequenceFile(
        "[INDEX]\nItems=2\n01=Birds\n02=Trees\nSpeed=30\n[Birds]\nItems=1\nEffect=Spin|6|1\n"
        "Caption=Words\n01=old.bmp\n[Trees]\nItems=1\nEffect=Random|6|1\nCaption=Date\n01=old.bmp\n");
    // Needed here only to start the wizard, which owns the order page; the checks below never look
    // at the editor.
    Open();
    const struct {
        const char *sequence;
        const char *hint;
    } cases[] = {{"Birds", ""}, {"Trees", "Not shown"}};
    // Birds has Caption=Words, so its own words are shown and the hint is empty. Trees has
    // Caption=Date, so the field warns. Opening Birds first also shows that the hint is set anew
    // for the next sequence.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sequence);
        wizard_->FormOrderBMP->OpenSequence(Project(), QString::fromLatin1(c.sequence));
        EXPECT_EQ(Find<QLineEdit>(*wizard_->FormOrderBMP, "EditCaption")->accessibleDescription(),
                  QString::fromLatin1(c.hint));
        wizard_->FormOrderBMP->hide();
    }
}

} // namespace
} // namespace zanto::test
