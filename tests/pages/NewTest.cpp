// The new saver page: the key rules of its fields, and making or reopening a project on disk.
#include "SaverPages.h"

#include "Define.h"
#include "FileSystem.h"
#include "New.h"
#include "SaverStore.h"
#include "Starting.h"
#include "TestDoubles.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTestEventList>

namespace zanto::test {
namespace {

// A key press with the text it types, for keys whose text QTest cannot work out.
class TypedKey : public QTestEvent {
public:
    TypedKey(Qt::Key key, QString text) : key_(key), text_(std::move(text)) {}
    // A QTestEventList clones its events when it is copied, and the table in KeyRuleOfTheNameField
    // copies its lists into the vector and again in the loop.
    QTestEvent *clone() const override { return new TypedKey(*this); }
    void simulate(QWidget *widget) override {
        QTest::sendKeyEvent(QTest::Click, widget, key_, text_, Qt::NoModifier);
    }

private:
    Qt::Key key_;
    QString text_;
};

// Opens the page as a user does, through the start page's New button. Field goes through wizard_,
// so it can be used only after StartWizard.
class NewTest : public SaverPageTest {
protected:
    TFormNew &Open() {
        Wizard &wizard = StartWizard();
        wizard.FormStarting->ShowPage();
        Click(*wizard.FormStarting, "SpeedButtonNew");
        return *wizard.FormNew;
    }
    QLineEdit &Field(const char *name) { return *Find<QLineEdit>(*wizard_->FormNew, name); }
};

// Each row sets a text, plays its keys and checks the text left over and whether a project was
// made. Many rows start at eight characters, the limit for typing, because there the editing keys
// and Enter must still get through while letters are held back.
TEST_F(NewTest, KeyRuleOfTheNameField) {
    struct Case {
        const char *what;
        QString before;
        QTestEventList keys;
        QString after;
        bool made; // the project "ABCDEFGH" was made and the definition page opened
    };
    const auto clicks = [](const QString &text) {
        QTestEventList keys;
        keys.addKeyClicks(text);
        return keys;
    };
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTestEventList keys;
        keys.addKeyClick(k, modifiers);
        return keys;
    };
    // The same keys serve two rows with opposite results: on "ABC" the selected text gives way to
    // "X", while on "ABCDEFGH" the X is dropped although the selection would make room for it.
    QTestEventList selectAllThenType;
    selectAllThenType.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    selectAllThenType.addKeyClicks(QStringLiteral("X"));
    // A key that QTest cannot spell itself: a letter outside ASCII, typed as it comes from the keyboard.
    QTestEventList umlaut = clicks(QStringLiteral("V"));
    // The list takes ownership of the appended event. The keys spell "Vögel.!_", of which "Vgel"
    // must remain.
    umlaut.append(new TypedKey(Qt::Key_Odiaeresis, QStringLiteral("\u00f6")));
    umlaut.addKeyClicks(QStringLiteral("gel.!_"));
    const std::vector<Case> cases = {
        {"hyphen and blank dropped",
         {},
         clicks(QStringLiteral("Bir-ds 12")),
         QStringLiteral("Birds12"),
         false},
        {"punctuation and letters outside ASCII dropped", {}, umlaut, QStringLiteral("Vgel"), false},
        {"ten letters keep eight",
         {},
         clicks(QStringLiteral("ABCDEFGHIJ")),
         QStringLiteral("ABCDEFGH"),
         false},
        {"Backspace at eight", QStringLiteral("ABCDEFGH"), key(Qt::Key_Backspace), QStringLiteral("ABCDEFG"),
         false},
        {"Escape at eight empties", QStringLiteral("ABCDEFGH"), key(Qt::Key_Escape), QString(), false},
        {"Enter at eight makes the project", QStringLiteral("ABCDEFGH"), key(Qt::Key_Return),
         QStringLiteral("ABCDEFGH"), true},
        {"keypad Enter too", QStringLiteral("ABCDEFGH"), key(Qt::Key_Enter), QStringLiteral("ABCDEFGH"),
         true},
        {"a selection is not replaced at eight", QStringLiteral("ABCDEFGH"), selectAllThenType,
         QStringLiteral("ABCDEFGH"), false},
        {"a selection is replaced below eight", QStringLiteral("ABC"), selectAllThenType, QStringLiteral("X"),
         false},
    };
    // Taken by value because simulate is not a const method of the key list.
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        TFormNew &page = Open();
        // setText does not pass through the key rule, so it can put the field straight into the
        // state a row starts from.
        Field("EditSaverName").setText(c.before);
        c.keys.simulate(&Field("EditSaverName"));
        EXPECT_EQ(Field("EditSaverName").text(), c.after);
        // The three checks belong together: a made project means the definition page is up, this
        // page is gone and the folder exists. Otherwise all three are the other way round.
        EXPECT_EQ(wizard_->FormDefine->isVisible(), c.made);
        EXPECT_EQ(page.isVisible(), !c.made);
        EXPECT_EQ(DirectoryExists(Project(QStringLiteral("ABCDEFGH"))), c.made);
        EXPECT_TRUE(Dialogs().boxes.empty());
        // Takes away the folder an Enter row made, or the next row would find it and fail its
        // check that nothing was created.
        RemoveProject(QStringLiteral("ABCDEFGH"));
    }
}

// The key rule holds for typed characters and not for pasted ones. The name is trimmed when the
// project is made, not in the field.
TEST_F(NewTest, PastedNameIsUsedTrimmedAtAnyLength) {
    Open();
    QApplication::clipboard()->setText(QStringLiteral("  Long Pasted-Name  "));
    Field("EditSaverName").setText(QStringLiteral("ABCDEFGH"));
    QTest::keyClick(&Field("EditSaverName"), Qt::Key_V, Qt::ControlModifier);
    // Pasting at the end of the eight characters adds all 20, blanks and hyphen included, which
    // makes 28.
    EXPECT_EQ(Field("EditSaverName").text(), QStringLiteral("ABCDEFGH  Long Pasted-Name  "));
    // The pasted text alone is set as the name, without the eight letters before it. Its outer
    // blanks must be missing from the folder name, while the blank inside it stays.
    Field("EditSaverName").setText(QStringLiteral("  Long Pasted-Name  "));
    Click(*wizard_->FormNew, "SpeedButtonDefine");
    EXPECT_EQ(ReadBytes(Project(QStringLiteral("Long Pasted-Name")) + SaverSettingsFileName),
              Reference("EmptyComment.INI.ref"));
    EXPECT_EQ(wizard_->FormDefine->ProjectDir, Project(QStringLiteral("Long Pasted-Name")));
}

TEST_F(NewTest, CommentFieldKeys) {
    TFormNew &page = Open();
    TypeInto(page, "EditSaverName", QStringLiteral("Birds"));
    TypeInto(page, "EditComment", QStringLiteral("any text, at any length: |;[]"));
    EXPECT_EQ(Field("EditComment").text(), QStringLiteral("any text, at any length: |;[]"));
    // Escape empties the field that has the focus and leaves the name alone.
    QTest::keyClick(&Field("EditComment"), Qt::Key_Escape);
    EXPECT_EQ(Field("EditComment").text(), QString());
    EXPECT_EQ(Field("EditSaverName").text(), QStringLiteral("Birds"));
    // The outer blanks must not reach the settings file: it is compared with the same reference as
    // the untrimmed-free comment "Birds in the garden" in the next test.
    TypeInto(page, "EditComment", QStringLiteral("  Birds in the garden "));
    // Enter in the comment field does the work of the Define button.
    QTest::keyClick(&Field("EditComment"), Qt::Key_Return);
    EXPECT_TRUE(wizard_->FormDefine->isVisible());
    EXPECT_EQ(ReadBytes(Project(QStringLiteral("Birds")) + SaverSettingsFileName),
              Reference("Commented.INI.ref"));
}

TEST_F(NewTest, DefineMakesTheWholeProjectAndOpensIt) {
    // The engine file has to be in the root before Define is clicked, as that is when it is copied
    // into the project.
    WriteBytes(Root() + EngineFileName, "master engine");
    TFormNew &page = Open();
    TypeInto(page, "EditComment", QStringLiteral("Birds in the garden"));
    TypeInto(page, "EditSaverName", QStringLiteral("Birds"));
    Click(page, "SpeedButtonDefine");

    const QString project = Project(QStringLiteral("Birds"));
    // A whole project is three files: the engine copied from the root, the settings with the
    // comment, and a new sequence file in the ZANTO subfolder.
    EXPECT_EQ(ReadBytes(project + EngineFileName), "master engine");
    EXPECT_EQ(ReadBytes(project + SaverSettingsFileName), Reference("Commented.INI.ref"));
    EXPECT_EQ(ReadBytes(project + QStringLiteral("ZANTO/ZANTO.SEQ")), Reference("New.SEQ.ref"));
    EXPECT_FALSE(page.isVisible());
    EXPECT_TRUE(wizard_->FormDefine->isVisible());
    // The definition page remembers who opened it, and its exit button goes back there, as the
    // steps below show.
    EXPECT_EQ(wizard_->FormDefine->CallerPage, &page);
    EXPECT_EQ(TextOf(*wizard_->FormDefine, "EditComment"), QStringLiteral("Birds in the garden"));

    // Back: the same name and comment; define again reopens the same project.
    Click(*wizard_->FormDefine, "SpeedButtonExit");
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(Field("EditSaverName").text(), QStringLiteral("Birds"));
    EXPECT_EQ(Field("EditComment").text(), QStringLiteral("Birds in the garden"));
    EXPECT_TRUE(Dialogs().boxes.empty());
}

// Define on an existing name must act as reopening: pictures, sequences and engine stay, and the
// comment is overwritten even when the new one is empty.
TEST_F(NewTest, RemakingAProjectKeepsItsFilesAndReplacesOnlyItsComment) {
    StartWizard();
    MakeProject(QStringLiteral("Birds"), QStringLiteral("old words"), {QStringLiteral("Flowers")});
    const QString project = Project(QStringLiteral("Birds"));
    WriteBytes(project + QStringLiteral("ZANTO/rose.bmp"), "BM rose");
    // Changed in the root so that copying the engine during the second Define would show up as a
    // difference in the snapshots.
    WriteBytes(Root() + EngineFileName, "newer master engine");
    // Taken after all the preparations, so that whatever differs later was done by the page. It is
    // not const because the settings entries are erased from it below.
    auto before = Snapshot();

    Open();
    Field("EditSaverName").setText(QStringLiteral("Birds"));
    QTest::keyClick(&Field("EditSaverName"), Qt::Key_Return);

    EXPECT_EQ(ReadBytes(project + SaverSettingsFileName), Reference("EmptyComment.INI.ref"));
    EXPECT_EQ(ReadSaverComment(project + SaverSettingsFileName), QString()); // not "No Comment"
    auto after = Snapshot();
    // The settings file is the one file allowed to change and has been checked by itself above, so
    // it is left out on both sides before the comparison.
    const auto isSettings = [](const auto &entry) { return entry.first.endsWith(SaverSettingsFileName); };
    std::erase_if(before, isSettings);
    std::erase_if(after, isSettings);
    EXPECT_EQ(after, before);
}

// These three names are passed over without a message, unlike the bad and overlong names in the
// next tests. The fields keep their text and the disk stays as it was.
TEST_F(NewTest, BlankNameOrAFolderThatCannotBeMadeDoesNothing) {
    TFormNew &page = Open();
    // A plain file already has this name, so a folder "Taken" cannot be made beside it.
    WriteBytes(Root() + QStringLiteral("Taken"), "a file in the way");
    const auto before = Snapshot();
    for (const QString &name : {QString(), QStringLiteral("   "), QStringLiteral("Taken")}) {
        Field("EditSaverName").setText(name);
        Field("EditComment").setText(QStringLiteral("a comment"));
        Click(page, "SpeedButtonDefine");
        EXPECT_TRUE(page.isVisible()) << name.toStdString();
        EXPECT_EQ(Field("EditSaverName").text(), name);
        EXPECT_EQ(Field("EditComment").text(), QStringLiteral("a comment"));
    }
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(Dialogs().boxes.empty());
}

TEST_F(NewTest, NamesThatWouldLeaveTheSaverRootAreRefusedWithAMessage) {
    TFormNew &page = Open();
    const auto before = Snapshot();
    // "." is the root itself, ".." its parent, and both kinds of slash would lead into another
    // folder. The tab and line feed stand inside the name, where trimming does not remove them.
    for (const QString &name :
         {QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../Outside"), QStringLiteral("a/b"),
          QStringLiteral("a\\b"), QStringLiteral("Bi\trds"), QStringLiteral("Bi\nrds")}) {
        // Cleared for each name, so that the comparison proves exactly one message for this click.
        Dialogs().boxes.clear();
        Field("EditSaverName").setText(name);
        Click(page, "SpeedButtonDefine");
        EXPECT_EQ(ErrorTexts(), QStringList{QStringLiteral("Bad saver name.")}) << name.toStdString();
        EXPECT_TRUE(page.isVisible());
    }
    EXPECT_EQ(Snapshot(), before);
    // Looked for by itself, because this path lies beside the root and not in it.
    EXPECT_FALSE(QFile::exists(Root() + QStringLiteral("../Outside")));
}

// A pasted name longer than the file system takes for a folder name (255 bytes here) is refused
// with a message instead of doing nothing; one that just fits makes the project.
TEST_F(NewTest, NameTooLongForAFolderIsRefusedWithAMessage) {
    TFormNew &page = Open();
    const auto before = Snapshot();
    // Each name is 256 bytes in UTF-8 once trimmed, one too many. The second has only 128
    // characters of two bytes each, and the third has 250 letters and three such characters, 250 +
    // 6. Counting characters would let both of these through.
    for (const QString &name :
         {QString(256, QLatin1Char('a')), QString(128, QChar(0xF6)),
          QStringLiteral("  ") + QString(250, QLatin1Char('b')) + QStringLiteral("\u00f6\u00f6\u00f6")}) {
        Dialogs().boxes.clear();
        Field("EditSaverName").setText(name);
        Click(page, "SpeedButtonDefine");
        EXPECT_EQ(ErrorTexts(), QStringList{QStringLiteral("Too long a saver name.")}) << name.size();
        EXPECT_TRUE(page.isVisible());
        // The refused name stays in the field, blanks included, so the user can shorten it.
        EXPECT_EQ(Field("EditSaverName").text(), name);
    }
    EXPECT_EQ(Snapshot(), before);

    Dialogs().boxes.clear();
    // 255 one-byte letters are exactly the limit. The sequence file checked below shows that files
    // can also be made inside such a folder.
    const QString longest(255, QLatin1Char('c'));
    Field("EditSaverName").setText(longest);
    Click(page, "SpeedButtonDefine");
    EXPECT_TRUE(Dialogs().boxes.empty());
    EXPECT_EQ(wizard_->FormDefine->ProjectDir, Project(longest));
    EXPECT_TRUE(QFile::exists(Project(longest) + QStringLiteral("ZANTO/ZANTO.SEQ")));
}

// The root holds no engine here, which must not stop Define or bring up a message. A write that
// fails must do both.
TEST_F(NewTest, MissingEngineIsPassedOverAndARefusedWriteIsReported) {
    TFormNew &page = Open();
    Field("EditSaverName").setText(QStringLiteral("Birds"));
    {
        // Refuses writes of the sequence file alone. The fault ends with this block, so the second
        // click further down writes normally.
        ScopedFileFault fault([](FileOp op, const QString &path) {
            return op == FileOp::WriteFile && path.endsWith(QStringLiteral("ZANTO.SEQ"));
        });
        Click(page, "SpeedButtonDefine");
    }
    const QString project = Project(QStringLiteral("Birds"));
    // The list holds this one message, which also shows that the missing engine was not reported.
    EXPECT_EQ(ErrorTexts(),
              QStringList{QStringLiteral("Unable to write to %1ZANTO/ZANTO.SEQ.").arg(project)});
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(wizard_->FormDefine->isVisible());
    // The settings were written before the failing step and are not taken back, so a failed Define
    // leaves a half-made project on disk.
    EXPECT_EQ(ReadBytes(project + SaverSettingsFileName), Reference("EmptyComment.INI.ref"));
    EXPECT_FALSE(QFile::exists(project + EngineFileName));

    // Clicking again on the half-made project adds what was missing and opens it.
    Click(page, "SpeedButtonDefine");
    EXPECT_EQ(ReadBytes(project + QStringLiteral("ZANTO/ZANTO.SEQ")), Reference("New.SEQ.ref"));
    EXPECT_TRUE(wizard_->FormDefine->isVisible());
    // The messages were not cleared in between, so a count of one means the second attempt added
    // none.
    EXPECT_EQ(ErrorTexts().size(), 1);
}

// Built alone: Define makes the project and asks for the definition page on it; Back for the start.
TEST_F(NewTest, BuiltAloneItAsksForTheDefinitionPageOnTheProjectItMade) {
    // No wizard is started here, so the page is handed to TypeInto and Click directly. Field would
    // go through wizard_.
    TFormNew &page = MakeAlone<TFormNew>();
    page.ShowBlank();
    TypeInto(page, "EditSaverName", QStringLiteral("Birds"));
    Click(page, "SpeedButtonDefine");
    EXPECT_EQ(ReadBytes(Project(QStringLiteral("Birds")) + QStringLiteral("ZANTO/ZANTO.SEQ")),
              Reference("New.SEQ.ref"));
    // Comparing the whole list shows that there was one request, naming the calling page and the
    // saver.
    EXPECT_EQ(navigator_.requests, QStringList({"OpenSaver TFormNew Birds"}));
    EXPECT_FALSE(page.isVisible());

    // The page hid itself after Define and has to be shown again. The earlier request is still in
    // the list, which is why only the last one is compared below.
    page.ShowBlank();
    Click(page, "SpeedButtonExit");
    EXPECT_EQ(navigator_.requests.last(), QStringLiteral("ShowStart"));
    EXPECT_FALSE(page.isVisible());
}
} // namespace
} // namespace zanto::test
