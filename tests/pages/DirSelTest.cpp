// The target folder page: its buttons and labels, the folder list read anew on every opening, and
// New opening the folder it made.
#include "PageHarness.h"

#include "DirSel.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

namespace zanto::test {
namespace {

class DirSelTest : public PageTest {
protected:
    TFormDirSelect &Page() { return *wizard_->FormDirSelect; }
    QStringList Rows() {
        QStringList rows;
        const QListWidget &list = *Find<QListWidget>(Page(), "DirectoryListBox1");
        for (int i = 0; i < list.count(); ++i)
            rows.append(list.item(i)->text().trimmed());
        return rows;
    }
};

TEST_F(DirSelTest, NewHasItsLabelBelowItOkHelpAndCancelStandInOneRowAndTheListShowsEightRows) {
    WriteCatalog(CatalogText("[SELECTDIR]\nB04=OK\nL04=Take it\nB05=New\nL05=Make it\nB03=Help\nL03=Read\n"
                             "B02=Cancel\nL02=Leave\n"));
    StartWizard();
    Page().OpenFor();
    QWidget *newButton = Find<QWidget>(Page(), "SpeedButtonNew");
    QLabel *newLabel = Find<QLabel>(Page(), "LabelNew");
    EXPECT_TRUE(newLabel->isVisible());
    EXPECT_EQ(newLabel->text(), QStringLiteral("Make it"));
    EXPECT_GT(newLabel->y(), newButton->geometry().bottom());
    // The bottom row, left to right: Cancel, Help, OK; each is described by its label's text.
    const struct {
        const char *button;
        const char *description;
    } row[] = {{"SpeedButtonExit", "Leave"}, {"SpeedButtonHelp", "Read"}, {"SpeedButtonOk", "Take it"}};
    int lastX = -1;
    for (const auto &cell : row) {
        SCOPED_TRACE(cell.button);
        QWidget *button = Find<QWidget>(Page(), cell.button);
        EXPECT_EQ(button->accessibleDescription(), QString::fromLatin1(cell.description));
        EXPECT_EQ(button->y(), Find<QWidget>(Page(), "SpeedButtonExit")->y());
        EXPECT_GT(button->x(), lastX);
        lastX = button->geometry().right();
    }
    auto *list = Find<QListWidget>(Page(), "DirectoryListBox1");
    EXPECT_GE(list->viewport()->height(), 8 * list->sizeHintForRow(0));
}

TEST_F(DirSelTest, NewOpensTheFolderItMadeSoOkTakesIt) {
    TempFolder parent;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(parent.Path()));
    StartWizard();
    QDir::setCurrent(before);
    Page().OpenFor();
    Find<QLineEdit>(Page(), "EditName")->setText(QStringLiteral("Holiday/Birds"));
    Click(Page(), "SpeedButtonNew");
    EXPECT_TRUE(QFileInfo(parent / QStringLiteral("Holiday/Birds")).isDir());
    EXPECT_EQ(Page().OpenFolder(), QDir::cleanPath(parent / QStringLiteral("Holiday/Birds")));
    EXPECT_TRUE(Find<QLineEdit>(Page(), "EditName")->text().isEmpty());
    Click(Page(), "SpeedButtonOk");
    EXPECT_TRUE(Page().Accepted);
    EXPECT_EQ(Page().Folder, QDir::cleanPath(parent / QStringLiteral("Holiday/Birds")));

    // A name that cannot be made leaves the open folder as it was.
    Page().OpenFor();
    const QString open = Page().OpenFolder();
    WriteBytes(parent / QStringLiteral("Holiday/Birds/file"), "a file");
    Find<QLineEdit>(Page(), "EditName")->setText(QStringLiteral("file/below"));
    Click(Page(), "SpeedButtonNew");
    EXPECT_EQ(Page().OpenFolder(), open);
    Click(Page(), "SpeedButtonExit");
}

TEST_F(DirSelTest, AFolderMadeSinceTheLastOpeningShowsWhenThePageOpensAgain) {
    TempFolder parent;
    QDir().mkpath(parent / QStringLiteral("old"));
    // At its first opening the list shows the folder that was current when the page was made.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(parent.Path()));
    StartWizard();
    QDir::setCurrent(before);

    Page().OpenFor();
    EXPECT_TRUE(Rows().contains(QStringLiteral("old")));
    EXPECT_FALSE(Rows().contains(QStringLiteral("new")));
    Click(Page(), "SpeedButtonExit");

    QDir().mkpath(parent / QStringLiteral("new"));
    Page().OpenFor();
    EXPECT_TRUE(Rows().contains(QStringLiteral("new")));
    EXPECT_EQ(Page().OpenFolder(), QDir::cleanPath(parent.Path()));
}

// Built alone: picking a folder gives the open folder when the page is left with Ok, none when it
// is left otherwise.
TEST_F(DirSelTest, BuiltAlonePickingGivesTheFolderTakenWithOk) {
    TFormDirSelect &page = MakeAlone<TFormDirSelect>();
    for (const char *button : {"SpeedButtonOk", "SpeedButtonExit"}) {
        SCOPED_TRACE(button);
        QTimer::singleShot(0, &page, [&page, button] { Click(page, button); });
        const std::optional<QString> picked = page.PickFolder();
        EXPECT_FALSE(page.isVisible());
        if (QLatin1String(button) == QLatin1String("SpeedButtonOk"))
            EXPECT_EQ(picked, page.OpenFolder());
        else
            EXPECT_EQ(picked, std::nullopt);
    }
}
} // namespace
} // namespace zanto::test
