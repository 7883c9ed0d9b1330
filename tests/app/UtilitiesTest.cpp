// The shared routines: text helpers, the two standard boxes, and the file, folder and process
// routines.
#include "Dialogs.h"
#include "FileSystem.h"
#include "Folders.h"
#include "TestDoubles.h"
#include "TestSupport.h"
#include "WizError.h"
#include "WizGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zanto;
using zanto::test::MakeFolder;
using zanto::test::ScopedFileFault;
using zanto::test::ScriptedDialogs;
using zanto::test::SetReadOnly;
using zanto::test::SimulatedDrives;
using zanto::test::TempFolder;
using zanto::test::WriteBytes;

// ---- Text helpers ----

TEST(TextHelpersTest, TwoDigits) {
    // The zero is put in front of one-character numbers: 7 becomes "07". 100 is not cut to two
    // characters, and -3 gets no zero because the sign already makes it two characters long.
    const std::pair<int, const char *> cases[] = {{0, "00"},  {7, "07"},  {9, "09"},    {10, "10"},
                                                  {42, "42"}, {99, "99"}, {100, "100"}, {-3, "-3"}};
    for (const auto &[number, text] : cases)
        EXPECT_EQ(TwoDigits(number), QString::fromLatin1(text)) << number;
}

TEST(TextHelpersTest, PipeToLineBreakReplacesEachPipeOnly) {
    // Adjacent pipes are not merged, so "a||b" gives two line breaks and an empty line between
    // them. A carriage return already in the text is left as it is.
    const std::pair<const char *, const char *> cases[] = {
        {"two|lines", "two\nlines"}, {"a||b", "a\n\nb"}, {"|", "\n"}, {"", ""}, {"no pipe\r", "no pipe\r"}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(PipeToLineBreak(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(TextHelpersTest, TrimmedDropsControlCodesAndBlanksAtBothEnds) {
    EXPECT_EQ(Trimmed(QStringLiteral("\t\x01 a b \r\n\x1f")), QStringLiteral("a b"));
    // 0x7f lies above the blank in the character table and is not trimmed, although it is a
    // control code. Just the blank before it goes.
    EXPECT_EQ(Trimmed(QStringLiteral(" \x7f!")), QStringLiteral("\x7f!"));
    EXPECT_EQ(Trimmed(QStringLiteral(" \t ")), QString());
    // A null character is trimmed like any other code below the blank and does not end the string.
    // Code that handled the text as a C string would stop before the "x".
    EXPECT_EQ(Trimmed(QString(QChar(0)) + QStringLiteral("x") + QChar(0)), QStringLiteral("x"));
}

TEST(TextHelpersTest, SplitFirst) {
    struct Case {
        const char *text;
        char16_t separator;
        const char *head;
        const char *rest;
    };
    // The cut is made at the first separator alone, and both parts lose their outer blanks:
    // "Spin|6|1" gives "Spin" and leaves "6|1". Without a separator the whole text is the head and
    // nothing is left over. A separator of the other kind is ordinary text, as in "a|b;c" split at
    // the semicolon.
    const Case cases[] = {
        {"  Birds  |  my comment  ", u'|', "Birds", "my comment"},
        {"Spin|6|1", u'|', "Spin", "6|1"},
        {"| rest", u'|', "", "rest"},
        {"head |", u'|', "head", ""},
        {"  whole value ", u'|', "whole value", ""},
        {"", u'|', "", ""},
        {"ZANTO.SCR;ZANTO.INI", u';', "ZANTO.SCR", "ZANTO.INI"},
        {"a|b;c", u';', "a|b", "c"},
    };
    for (const Case &c : cases) {
        // SplitFirst shortens its argument in place, so each case needs a variable of its own. The
        // order of the two checks matters: the first makes the call, the second looks at what the
        // call left in the variable.
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(SplitFirst(text, c.separator), QString::fromLatin1(c.head)) << c.text;
        EXPECT_EQ(text, QString::fromLatin1(c.rest)) << c.text;
    }
}

TEST(TextHelpersTest, SplitFirstConsumesAListOfMasks) {
    QString masks = QStringLiteral("ZANTO.SCR;ZANTO.INI");
    QStringList taken;
    // The loop ends because the last call finds no separator, takes the whole text and leaves it
    // empty: "ZANTO.SCR;ZANTO.INI", then "ZANTO.INI", then "". If the rest were kept in that case,
    // the loop would never finish.
    while (!masks.isEmpty())
        taken << SplitFirst(masks, u';');
    EXPECT_EQ(taken, (QStringList{QStringLiteral("ZANTO.SCR"), QStringLiteral("ZANTO.INI")}));
}

TEST(TextHelpersTest, CollapseBackslashesCollapsesEveryRunOfSeparators) {
    // A run at the very start is collapsed as well, so "//server/share" loses its double slash. A
    // run at the end shrinks to one slash and does not vanish, which keeps a folder path
    // recognisable as one.
    const std::pair<const char *, const char *> cases[] = {
        {"/home//me///ZANTO/", "/home/me/ZANTO/"},
        {"//server/share", "/server/share"},
        {"/media/disk//", "/media/disk/"},
        {"/already/single/", "/already/single/"},
        {"////", "/"},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(CollapseBackslashes(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

// ---- The two standard boxes ----

TEST(StandardBoxesTest, AskYesNoIsASystemModalQuestionAndTrueOnlyForYes) {
    ScriptedDialogs dialogs;
    SimulatedDrives drives;
    const WizGlobals globals(dialogs, drives);
    // The answers are used up in the order of the calls below. The fourth call finds the queue
    // empty, and that has to count as No too.
    dialogs.QueueAnswer(BoxNo);
    dialogs.QueueAnswer(BoxYes);
    dialogs.QueueAnswer(BoxNoButton); // closed otherwise
    const QString caption = QStringLiteral("Sure?");
    // The pipe and the final line break are there to show that the question reaches the box
    // unchanged: AskYesNo does not turn pipes into line breaks.
    const QString question = QStringLiteral("Delete|this?\n");
    EXPECT_FALSE(globals.AskYesNo(caption, question));
    EXPECT_TRUE(globals.AskYesNo(caption, question));
    EXPECT_FALSE(globals.AskYesNo(caption, question));
    EXPECT_FALSE(globals.AskYesNo(caption, question)) << "unanswered: the safe answer";
    ASSERT_EQ(dialogs.boxes.size(), 4u);
    const BoxRequest &box = dialogs.boxes[0];
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.text, question);
    EXPECT_EQ(box.buttons, unsigned(BoxYes | BoxNo));
    EXPECT_EQ(box.icon, BoxIcon::Question);
    EXPECT_TRUE(box.systemModal);
}

namespace {

// Notes, when the box shows, whether events posted before it have run, and posts one of its own.
class EventWatchingDialogs : public ScriptedDialogs {
public:
    // Both pointers must be set before a box is shown, since ShowBox and the function it posts
    // write or read through them without a check. They point at the test's own variables, which
    // have to outlive the pending event.
    bool *postedBefore = nullptr;
    bool *postedDuring = nullptr;
    bool postedBeforeRanFirst = false;
    BoxButton ShowBox(const BoxRequest &request) override {
        postedBeforeRanFirst = *postedBefore;
        // A queued call does not run here but when events are next processed. The flag it sets
        // therefore tells whether ShowDone goes on processing events once the box has been
        // answered.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { *postedDuring = true; }, Qt::QueuedConnection);
        return ScriptedDialogs::ShowBox(request);
    }
};

} // namespace

TEST(StandardBoxesTest, ShowDoneProcessesEventsAroundAPlainNotice) {
    bool postedBefore = false;
    bool postedDuring = false;
    EventWatchingDialogs watching;
    watching.postedBefore = &postedBefore;
    watching.postedDuring = &postedDuring;
    EventWatchingDialogs *dialogs = &watching;
    SimulatedDrives drives;
    WizGlobals globals(watching, drives);
    globals.MsgDone = QStringLiteral("Done!\nAll copied");
    // Nothing between this post and ShowDone processes events. If the flag is already set when the
    // box appears, ShowDone itself must have let the waiting event run first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { postedBefore = true; }, Qt::QueuedConnection);
    globals.ShowDone();

    EXPECT_TRUE(dialogs->postedBeforeRanFirst);
    EXPECT_TRUE(postedDuring);
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    const BoxRequest &box = dialogs->boxes[0];
    EXPECT_EQ(box.text, QStringLiteral("Done!\nAll copied"));
    EXPECT_TRUE(box.caption.isEmpty());
    EXPECT_EQ(box.buttons, unsigned(BoxOk));
    EXPECT_EQ(box.icon, BoxIcon::None);
    EXPECT_FALSE(box.systemModal);
}

// ---- Files and folders ----

class FolderTest : public ::testing::Test {
protected:
    TempFolder temp;
    // Hidden and system entries are listed too, so a file left behind by mistake cannot go
    // unnoticed. Sorting by name gives a fixed order to compare with; capitals come before small
    // letters, as in "ZANTO.SEQ" before "a.txt".
    static QStringList Entries(const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
};

TEST_F(FolderTest, DeleteFilesByMaskLeavesReadOnlyFilesAndSubFolders) {
    const QString pics = temp / QStringLiteral("pics/");
    for (const char *name : {"a.txt", "b.BMP", "c.bmp", ".hidden", "locked.bmp", "sub/inner.bmp"})
        WriteBytes(pics + QString::fromLatin1(name), "x");
    // On Unix the right to remove a file comes from its folder, not from the file. A read-only
    // file would thus be deleted unless DeleteFilesByMask looks at the file's own permission.
    SetReadOnly(pics + QStringLiteral("locked.bmp"), true);

    DeleteFilesByMask(pics, QStringLiteral("*.*"));
    EXPECT_EQ(Entries(pics), (QStringList{QStringLiteral("locked.bmp"), QStringLiteral("sub")}));
    EXPECT_TRUE(QFileInfo::exists(pics + QStringLiteral("sub/inner.bmp")));
}

TEST_F(FolderTest, DeleteFilesByMaskMatchesWithoutLetterCase) {
    const QString pics = temp / QStringLiteral("pics/");
    for (const char *name : {"a.txt", "b.BMP", "c.bmp", "ZANTO.SEQ"})
        WriteBytes(pics + QString::fromLatin1(name), "x");
    DeleteFilesByMask(pics, QStringLiteral("*.BMP"));
    EXPECT_EQ(Entries(pics), (QStringList{QStringLiteral("ZANTO.SEQ"), QStringLiteral("a.txt")}));
}

TEST_F(FolderTest, DeleteFilesByMaskOnMissingFolderOrFolderWithoutSeparator) {
    DeleteFilesByMask(temp / QStringLiteral("missing/"), QStringLiteral("*.*"));
    // Without its separator the folder is still the folder, never a prefix of its neighbours' names.
    WriteBytes(temp / QStringLiteral("pics/a.bmp"), "x");
    WriteBytes(temp / QStringLiteral("picsa.bmp"), "x");
    // Simply joining "pics" and "a.bmp" would name "picsa.bmp", the neighbour that must survive.
    // The separator has to be supplied before the mask is applied.
    DeleteFilesByMask(temp / QStringLiteral("pics"), QStringLiteral("a.bmp"));
    EXPECT_FALSE(QFileInfo::exists(temp / QStringLiteral("pics/a.bmp")));
    EXPECT_TRUE(QFileInfo::exists(temp / QStringLiteral("picsa.bmp")));
}

TEST_F(FolderTest, ForceDirectoriesMakesEveryMissingParent) {
    // The paths come with and without a final separator, and the last one adds a level to folders
    // the first one has already made.
    for (const char *relative : {"a/b/c/", "x/y/z", "a/b/c/d"}) {
        const QString path = temp / QString::fromLatin1(relative);
        ForceDirectories(path);
        EXPECT_TRUE(QFileInfo(path).isDir()) << relative;
    }
    ForceDirectories(temp / QStringLiteral("a/b/")); // exists: nothing happens
    EXPECT_TRUE(QFileInfo(temp / QStringLiteral("a/b/c/d")).isDir());
}

TEST_F(FolderTest, ForceDirectoriesOnRootsAndEmptyPath) {
    EXPECT_NO_THROW(ForceDirectories(QStringLiteral("/")));
    EXPECT_NO_THROW(ForceDirectories(QStringLiteral("//")));
    // An empty path is reported with an exception, unlike the failures in the next test.
    // ADD_FAILURE is needed because a call that returned normally would otherwise pass unnoticed.
    try {
        ForceDirectories(QString());
        ADD_FAILURE() << "no error for an empty path";
    } catch (const WizError &error) {
        EXPECT_EQ(error.Text(), QStringLiteral("Unable to create directory"));
    }
}

TEST_F(FolderTest, ForceDirectoriesFailsSilently) {
    WriteBytes(temp / QStringLiteral("file"), "x");
    // A plain file stands where a parent folder would be needed, so nothing can be made below it.
    // As no error is thrown, a caller that depends on the folder has to check for it afterwards.
    EXPECT_NO_THROW(ForceDirectories(temp / QStringLiteral("file/sub/")));
    EXPECT_FALSE(QFileInfo::exists(temp / QStringLiteral("file/sub")));

    // While this object lives, each attempt to make a folder is refused. The first missing parent,
    // "refused", already fails, so no part of the path may appear.
    ScopedFileFault fault([](FileOp op, const QString &) { return op == FileOp::MakeFolder; });
    EXPECT_NO_THROW(ForceDirectories(temp / QStringLiteral("refused/deep/")));
    EXPECT_FALSE(QFileInfo::exists(temp / QStringLiteral("refused")));
}

// ---- Programs ----

TEST_F(FolderTest, RunProgramWithMissingProgramIsSilent) {
    EXPECT_NO_THROW(RunProgram(temp / QStringLiteral("ZANTO.SCR"), {QStringLiteral("-s")}, temp.Path()));
    EXPECT_EQ(zanto::test::ShownWindows(), QStringList()) << "no box";
}

TEST_F(FolderTest, RunProgramStartsInItsWorkingFolder) {
    const QString marker = temp / QStringLiteral("started");
    // The shell writes to a temporary name and renames it when done. The marker therefore appears
    // with its content complete, and the polling below cannot read a half-written file.
    RunProgram(QStringLiteral("/bin/sh"),
               {QStringLiteral("-c"), QStringLiteral("pwd > started.tmp && mv started.tmp started")},
               temp.Path());
    zanto::test::WaitUntil([&] { return QFileInfo::exists(marker); });
    ASSERT_TRUE(QFileInfo::exists(marker));
    // Both sides are made canonical because the temporary folder may be reached through a symbolic
    // link, in which case the shell may print another spelling of the same place. Trimming removes
    // the line break that pwd adds.
    EXPECT_EQ(QFileInfo(QString::fromUtf8(zanto::test::ReadBytes(marker)).trimmed()).canonicalFilePath(),
              QFileInfo(temp.Path()).canonicalFilePath());
}
