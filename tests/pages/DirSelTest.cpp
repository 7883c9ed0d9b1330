// The target folder page: each button with its label beside it, and the folder list read anew on
// every opening.
#include "PageHarness.h"

#include "DirSel.h"

#include <QDir>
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

TEST_F(DirSelTest, EachButtonHasItsLabelBesideIt) {
    WriteCatalog(CatalogText("[SELECTDIR]\nB04=OK\nL04=Take it\nB05=New\nL05=Make it\nB03=Help\nL03=Read\n"
                             "B02=Cancel\nL02=Leave\n"));
    StartWizard();
    Page().OpenFor();
    const struct {
        const char *button;
        const char *label;
        const char *text;
    } rows[] = {{"SpeedButtonNew", "LabelNew", "Make it"},
                {"SpeedButtonOk", "LabelOk", "Take it"},
                {"SpeedButtonHelp", "LabelHelp", "Read"},
                {"SpeedButtonExit", "LabelExit", "Leave"}};
    int lastY = -1;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.button);
        QWidget *button = Find<QWidget>(Page(), row.button);
        QLabel *label = Find<QLabel>(Page(), row.label);
        ASSERT_TRUE(button && label);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), QString::fromLatin1(row.text));
        EXPECT_EQ(label->y(), button->y());
        EXPECT_GT(label->x(), button->geometry().right());
        EXPECT_GT(button->y(), lastY); // top to bottom: New, Ok, Help, Quit
        lastY = button->y();
    }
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
