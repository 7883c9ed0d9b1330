// The saver project store on real folders under a temporary saver root.
#include "SaverStore.h"

#include "FileSystem.h"
#include "ProfileFile.h"
#include "SequenceFile.h"
#include "StoreFixture.h"
#include "TestDoubles.h"
#include "WizError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <functional>
#include <vector>

namespace zanto::test {
namespace {

// Checks the saver project store against real folders below a temporary root, mostly by comparing
// names and bytes on disk before and after a call. A project is a folder in that root holding a
// settings file, an engine and a ZANTO folder with the pictures and the sequence file. The first
// tests fix the paths and the names allowed in them, on which the settings, listing and deletion
// tests then build. Errors are compared as texts through ErrorOf, which gives "<no error>" when
// nothing was raised. Several tests plant links to files elsewhere, because a write or a deletion
// in a project must not reach what lies behind them.
QStringList EntriesOf(const QString &folder) {
    // Hidden entries and, through QDir::System, broken links are listed too, so a leftover of any
    // kind shows up. Sorting by name allows comparison with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QString CommentValue(const QString &settingsFile) {
    return ProfileFile(settingsFile)
        .ReadString(QStringLiteral("ZANTO"), QStringLiteral("01"), QStringLiteral("<none>"));
}

using SaverStoreTest = StoreFixture;

TEST_F(SaverStoreTest, PathsLieUnderTheSaverRoot) {
    const QString project = root / QStringLiteral("Birds/");
    EXPECT_EQ(ProjectFolder(Root(), QStringLiteral("Birds")), project);
    EXPECT_EQ(PictureFolder(Root(), QStringLiteral("Birds")), project + QStringLiteral("ZANTO/"));
    EXPECT_EQ(SaverSettingsFile(Root(), QStringLiteral("Birds")), project + QStringLiteral("ZANTO.INI"));
    EXPECT_EQ(SequenceFile(Root(), QStringLiteral("Birds")), project + QStringLiteral("ZANTO/ZANTO.SEQ"));
    // The slash after the target folder is optional, and both spellings give the same path with a
    // single slash.
    EXPECT_EQ(PictureFolderIn(QStringLiteral("/target")), QStringLiteral("/target/ZANTO/"));
    EXPECT_EQ(PictureFolderIn(QStringLiteral("/target/")), QStringLiteral("/target/ZANTO/"));
    EXPECT_EQ(SequenceFileIn(QStringLiteral("/target/")), QStringLiteral("/target/ZANTO/ZANTO.SEQ"));
}

TEST_F(SaverStoreTest, NamesThatLeaveTheSaverRootAreRefused) {
    // A project "Inner" beside the root's own files: a refused name must not reach any of them.
    WriteBytes(root / QStringLiteral("Inner/ZANTO.INI"), "[Zanto]\r\n");
    WriteBytes(root / QStringLiteral("keep.txt"), "keep");
    // Deletion is in the list with the harmless path builders, because it must refuse a bad name
    // before it touches the disk.
    const std::vector<std::function<void(const QString &)>> routines = {
        [this](const QString &n) { ProjectFolder(Root(), n); },
        [this](const QString &n) { PictureFolder(Root(), n); },
        [this](const QString &n) { SaverSettingsFile(Root(), n); },
        [this](const QString &n) { SequenceFile(Root(), n); },
        [this](const QString &n) { DeleteSaverProject(Root(), n, {}); },
    };
    // Seven names through five routines make 35 refusals. An empty name, "." and "Inner/.." would
    // all come out as the saver root itself, so deleting one of them would take the root's files.
    // The backslash is refused as a separator even though the file system here allows it in a
    // name.
    for (const QString &name :
         {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("Inner/.."),
          QStringLiteral("../Inner"), QStringLiteral("/"), QStringLiteral("..\\Inner")}) {
        for (std::size_t i = 0; i < routines.size(); ++i) {
            SCOPED_TRACE(name.toStdString() + " routine " + std::to_string(i));
            const QString error = ErrorOf([&] { routines[i](name); });
            EXPECT_EQ(error, QStringLiteral("Invalid filename"));
        }
    }
    EXPECT_EQ(ReadBytes(root / QStringLiteral("keep.txt")), "keep");
    EXPECT_TRUE(QFile::exists(root / QStringLiteral("Inner/ZANTO.INI")));
}

TEST_F(SaverStoreTest, NewSettingsFileHoldsTheInitialValuesInOrder) {
    const QString file = root / QStringLiteral("ZANTO.INI");
    CreateSaverSettings(file);
    // Compared byte for byte, so the order of the keys and the CRLF line ends are part of the
    // rule.
    EXPECT_EQ(ReadBytes(file), "[INDEX]\r\nPalette=256col\r\nSpeed=0\r\n"
                               "[Zanto]\r\nCurrent=ZANTO\r\nItems=1\r\n01=ZANTO|No Comment\r\n");
    EXPECT_EQ(ReadSaverComment(file), QStringLiteral("No Comment"));
    EXPECT_EQ(ReadSaverCurrent(file), QStringLiteral("ZANTO"));
}

TEST_F(SaverStoreTest, CommentsAreReadAndWrittenAfterTheEntryName) {
    const QByteArray fresh = "[INDEX]\r\nPalette=256col\r\nSpeed=0\r\n"
                             "[Zanto]\r\nCurrent=ZANTO\r\nItems=1\r\n01=ZANTO|No Comment\r\n";
    struct Case {
        // A label for the failure message only; the other fields are the file before, its comment,
        // the comment written, the raw value after and the comment read back.
        const char *what;
        QByteArray before; // empty: no file
        QString readBefore;
        QString comment;
        QString stored;
        QString readAfter;
    };
    // The first bar separates the entry name from the comment. " Mine |old|er" has the name Mine
    // and the comment "old|er", and writing x gives "Mine|x". Without a bar the whole value is the
    // name, so OLD ENTRY has an empty comment and becomes "OLD ENTRY|new". In the last case each
    // CR and each LF turns into one blank, which makes the two blanks before [INDEX].
    const Case cases[] = {
        {"blanks trimmed", fresh, "No Comment", "  Birds in flight \t", "ZANTO|Birds in flight",
         "Birds in flight"},
        {"empty comment", fresh, "No Comment", "", "ZANTO|", ""},
        {"comment holding |", fresh, "No Comment", "red | blue", "ZANTO|red | blue", "red | blue"},
        {"value without |", "[ZANTO]\r\n01= OLD ENTRY \r\n", "", "new", "OLD ENTRY|new", "new"},
        {"key missing", "[Zanto]\r\nCurrent=ZANTO\r\n", "", "new", "|new", "new"},
        {"file missing", "", "", "new", "|new", "new"},
        {"entry name kept", "[zanto]\r\n01= Mine |old|er\r\n", "old|er", "x", "Mine|x", "x"},
        // A comment is one line of the file: a line break must not start a new key or section.
        {"line break in comment", fresh, "No Comment", "a\r\n[INDEX]\r\nSpeed=5", "ZANTO|a  [INDEX]  Speed=5",
         "a  [INDEX]  Speed=5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const QString file = folder / QStringLiteral("ZANTO.INI");
        // With no file, reading must give an empty comment and the write must create the file.
        if (!c.before.isEmpty())
            WriteBytes(file, c.before);
        EXPECT_EQ(ReadSaverComment(file), c.readBefore);
        WriteSaverComment(file, c.comment);
        // Checks the stored form as well as the comment read back, since a lost entry name would
        // not show in the comment alone.
        EXPECT_EQ(CommentValue(file), c.stored);
        EXPECT_EQ(ReadSaverComment(file), c.readAfter);
        // "Zanto" and "ZANTO" are one section: the write adds no second header.
        EXPECT_EQ(ReadBytes(file).toUpper().count("[ZANTO]"), 1);
    }
}

TEST_F(SaverStoreTest, CommentWriteKeepsTheOtherValues) {
    const QString file = root / QStringLiteral("ZANTO.INI");
    CreateSaverSettings(file);
    WriteSaverComment(file, QStringLiteral("Birds"));
    // The whole file is compared, so a write that moved or dropped another key or changed the line
    // ends would be noticed.
    EXPECT_EQ(ReadBytes(file), "[INDEX]\r\nPalette=256col\r\nSpeed=0\r\n"
                               "[Zanto]\r\nCurrent=ZANTO\r\nItems=1\r\n01=ZANTO|Birds\r\n");
}

TEST_F(SaverStoreTest, RefusedSettingsWritesRaiseTheWriteError) {
    const QString file = root / QStringLiteral("ZANTO.INI");
    CreateSaverSettings(file);
    // Kept to show that a refused write leaves the old file whole and not emptied or half written.
    const QByteArray before = ReadBytes(file);
    SetReadOnly(file, true);
    EXPECT_EQ(ErrorOf([&] { WriteSaverComment(file, QStringLiteral("x")); }), UnableToWriteText(file));
    EXPECT_EQ(ReadBytes(file), before);

    // The project folder does not exist. Creating the settings reports the write error and does
    // not make the folder on the way.
    const QString missing = root / QStringLiteral("NoSuchProject/ZANTO.INI");
    EXPECT_EQ(ErrorOf([&] { CreateSaverSettings(missing); }), UnableToWriteText(missing));
    EXPECT_FALSE(QFile::exists(missing));
}

// A saved settings or sequence file is on the disk before it takes the old one's name, and its
// folder after: the seam sees the new file flushed, renamed over the old one, then the folder flushed.
TEST_F(SaverStoreTest, SavesFlushTheNewFileBeforeTheRenameAndTheFolderAfter) {
    const QString project = root / QStringLiteral("Birds/");
    MakeFolder(project + QStringLiteral("ZANTO"));
    const QString settings = project + QStringLiteral("ZANTO.INI");
    const QString sequences = project + QStringLiteral("ZANTO/ZANTO.SEQ");
    // Both files exist before the watcher is set up, so only the saves are recorded and each of
    // them has an old file to replace.
    CreateSaverSettings(settings);
    CreateSequenceFile(sequences);
    const std::vector<std::pair<QString, std::function<void()>>> saves = {
        {settings, [&] { WriteSaverComment(settings, QStringLiteral("A comment")); }},
        {sequences, [&] {
             SaveSequence(sequences, QStringLiteral("Birds"), {QStringLiteral("a.bmp")}, Method::Spin,
                          Speed::Fast);
         }}};
    for (const auto &[file, save] : saves) {
        SCOPED_TRACE(file.toStdString());
        // QFileInfo::path gives the folder without a closing slash, and that is the form in which
        // the flush of the folder is compared below.
        const QString folder = QFileInfo(file).path();
        std::vector<std::pair<FileOp, QString>> asked;
        {
            // The watcher lives only inside this block, so nothing after the save is recorded.
            ScopedFileFault fault([&](FileOp op, const QString &path) {
                // Operations other than flushes and renames are left out. A path that is neither
                // the file nor its folder is noted as "new file", because the test does not fix
                // the temporary name.
                if (op == FileOp::Flush || op == FileOp::Rename)
                    asked.emplace_back(op,
                                       path == file || path == folder ? path : QStringLiteral("new file"));
                return false;
            });
            save();
        }
        // A rename asks about two paths, the source and then the target, which is why it appears
        // twice. If the rename came before the flush, a power loss could leave the real name on a
        // file whose contents had not reached the disk.
        EXPECT_EQ(asked,
                  (std::vector<std::pair<FileOp, QString>>{{FileOp::Flush, QStringLiteral("new file")},
                                                           {FileOp::Rename, QStringLiteral("new file")},
                                                           {FileOp::Rename, file},
                                                           {FileOp::Flush, folder}}));
    }
}

TEST_F(SaverStoreTest, CurrentFolderNameFallsBackWhenItWouldLeaveTheProject) {
    const QString file = root / QStringLiteral("ZANTO.INI");
    // Only a plain folder name is taken over. A missing key, an empty value, a path with
    // separators and ".." each give ZANTO, so the value cannot lead out of the project folder.
    const std::pair<QByteArray, QString> cases[] = {
        {"[Zanto]\r\nCurrent=Pics\r\n", "Pics"}, {"[Zanto]\r\nItems=1\r\n", "ZANTO"},
        {"[Zanto]\r\nCurrent=\r\n", "ZANTO"},    {"[Zanto]\r\nCurrent=../../etc\r\n", "ZANTO"},
        {"[Zanto]\r\nCurrent=..\r\n", "ZANTO"},
    };
    for (const auto &[bytes, expected] : cases) {
        SCOPED_TRACE(bytes.toStdString());
        WriteBytes(file, bytes);
        EXPECT_EQ(ReadSaverCurrent(file), expected);
    }
}

TEST_F(SaverStoreTest, ListingKeepsOnlyPlainFolders) {
    // An empty root gives an empty list and no error.
    EXPECT_TRUE(ListSaverProjects(Root()).isEmpty());

    MakeFolder(root / QStringLiteral("Birds"));
    MakeFolder(root / QStringLiteral("cats"));
    MakeFolder(root / QStringLiteral(".hidden"));
    MakeFolder(root / QStringLiteral("Locked"));
    // A folder that is read-only is not offered as a project, although it is an ordinary folder
    // otherwise.
    SetReadOnly(root / QStringLiteral("Locked"), true);
    WriteBytes(root / QStringLiteral("ZANTO.SCR"), "engine");
    // A plain file without an extension looks like a project by its name, so the kind of the entry
    // has to decide.
    WriteBytes(root / QStringLiteral("Folderlike"), "");
    // A link to a folder is left out even though it can be opened like one; the next link leads
    // nowhere at all.
    ASSERT_TRUE(QFile::link(root / QStringLiteral("Birds"), root / QStringLiteral("Linked")));
    ASSERT_TRUE(QFile::link(root / QStringLiteral("missing"), root / QStringLiteral("Dangling")));

    EXPECT_EQ(ListSaverProjects(Root()), (QStringList{QStringLiteral("Birds"), QStringLiteral("cats")}));
}

TEST_F(SaverStoreTest, EveryListedNameCanBeOpenedAndDeleted) {
    // Odd but possible folder names are projects; a backslash could never name one.
    for (const char *name : {"My Birds", "Vögel", "a.b", "-x", "[x]"})
        MakeFolder(root / QString::fromUtf8(name) + QStringLiteral("/ZANTO"));
    // The file system accepts this name, but the store refuses backslashes. If it were listed, the
    // user would see a project that can be neither opened nor deleted.
    MakeFolder(root / QStringLiteral("back\\slash"));
    const QStringList listed = ListSaverProjects(Root());
    // The five odd names from the loop above, without the one holding a backslash.
    EXPECT_EQ(listed.size(), 5);
    EXPECT_FALSE(listed.contains(QStringLiteral("back\\slash")));
    for (const QString &name : listed) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(ErrorOf([&] { SaverSettingsFile(Root(), name); }), QStringLiteral("<no error>"));
        // Deleting by the listed name has to work as it stands, whether the name begins with a
        // dash, holds brackets or is not ASCII.
        EXPECT_EQ(ErrorOf([&] { DeleteSaverProject(Root(), name, {}); }), QStringLiteral("<no error>"));
    }
    EXPECT_EQ(ListSaverProjects(Root()), QStringList());
}

TEST_F(SaverStoreTest, DeletionRunsTheCallerBetweenItsSteps) {
    const QString project = ProjectFolder(Root(), QStringLiteral("Birds"));
    WriteBytes(project + QStringLiteral("ZANTO/a.bmp"), "a");
    WriteBytes(project + QStringLiteral("ZANTO.INI"), "i");
    int calls = 0;
    // The callback lets the caller do something between the steps of a long deletion. Here it only
    // counts, so the number of steps becomes visible.
    DeleteSaverProject(Root(), QStringLiteral("Birds"), [&calls] { ++calls; });
    EXPECT_EQ(calls, 5); // after each of the two files, then around the two folder removals
    EXPECT_FALSE(QFileInfo::exists(project));
}

TEST_F(SaverStoreTest, InputOutputErrorTexts) {
    // Codes with a known text give that text, and the rest give their number. "I/O error 145" is
    // the message the deletion tests below expect when a folder still holds something.
    const std::pair<int, QString> cases[] = {
        {2, "File not found"},     {3, "Invalid filename"}, {4, "Too many open files"},
        {5, "File access denied"}, {145, "I/O error 145"},  {267, "I/O error 267"},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(InOutErrorText(code), text) << code;
}

// A project as the new saver page leaves it, with one picture.
void MakeProject(const QString &projectFolder) {
    // Two files in the project folder and two in its picture folder, so a deletion has work to do
    // on both levels.
    WriteBytes(projectFolder + QStringLiteral("ZANTO.SCR"), "engine");
    WriteBytes(projectFolder + QStringLiteral("ZANTO.INI"), "[Zanto]\r\n01=ZANTO|x\r\n");
    WriteBytes(projectFolder + QStringLiteral("ZANTO/ZANTO.SEQ"), "[INDEX]\r\nItems=0\r\nSpeed=30\r\n");
    WriteBytes(projectFolder + QStringLiteral("ZANTO/bird.bmp"), "BM");
}

TEST_F(SaverStoreTest, DeletingRemovesTheWholeProject) {
    MakeProject(ProjectFolder(Root(), QStringLiteral("Birds")));
    // A second, identical project next to the first shows that a deletion keeps to the one it was
    // given.
    MakeProject(ProjectFolder(Root(), QStringLiteral("Cats")));
    DeleteSaverProject(Root(), QStringLiteral("Birds"), {});
    EXPECT_FALSE(QFile::exists(root / QStringLiteral("Birds")));
    EXPECT_EQ(ListSaverProjects(Root()), QStringList{QStringLiteral("Cats")});
    // The sequence file and the bird picture of the other project.
    EXPECT_EQ(EntriesOf(PictureFolder(Root(), QStringLiteral("Cats"))).size(), 2);
}

TEST_F(SaverStoreTest, DeletingWithAReadOnlyPictureFailsOnThePictureFolder) {
    const QString project = ProjectFolder(Root(), QStringLiteral("Birds"));
    MakeProject(project);
    WriteBytes(project + QStringLiteral("ZANTO/locked.bmp"), "BM");
    // The read-only picture is skipped without an error of its own. The failure comes later, when
    // the picture folder cannot be removed because the picture is still in it.
    SetReadOnly(project + QStringLiteral("ZANTO/locked.bmp"), true);

    EXPECT_EQ(ErrorOf([this] { DeleteSaverProject(Root(), QStringLiteral("Birds"), {}); }),
              QStringLiteral("I/O error 145"));
    // The engine and settings file are gone by then, and so are the other files of the picture
    // folder. A failed deletion is not undone, but the project stays listed and can be deleted
    // again.
    EXPECT_EQ(EntriesOf(project), QStringList{QStringLiteral("ZANTO")});
    EXPECT_EQ(EntriesOf(project + QStringLiteral("ZANTO")), QStringList{QStringLiteral("locked.bmp")});
    EXPECT_EQ(ListSaverProjects(Root()), QStringList{QStringLiteral("Birds")});
}

TEST_F(SaverStoreTest, DeletingWithoutAPictureFolderRemovesTheProjectFolderToo) {
    // Without it the empty project folder would stay listed, failing each deletion the same way.
    const QString project = ProjectFolder(Root(), QStringLiteral("Birds"));
    WriteBytes(project + QStringLiteral("ZANTO.INI"), "[Zanto]\r\n");
    WriteBytes(project + QStringLiteral("ZANTO.SCR"), "engine");
    // This project has neither files nor a picture folder, while Birds has files but no picture
    // folder. Both must go without an error.
    MakeFolder(root / QStringLiteral("Empty"));

    for (const QString &name : {QStringLiteral("Birds"), QStringLiteral("Empty")})
        EXPECT_EQ(ErrorOf([&] { DeleteSaverProject(Root(), name, {}); }), QStringLiteral("<no error>"))
            << name.toStdString();
    EXPECT_FALSE(QFile::exists(project));
    EXPECT_EQ(ListSaverProjects(Root()), QStringList());
}

// An existing but empty project is deleted quietly, as the test above shows. A project folder that
// is not there is an error instead, with the same text as a refused name although this name is
// valid.
TEST_F(SaverStoreTest, DeletingAProjectThatIsGoneFails) {
    // Its picture folder's path does not exist: code 3.
    EXPECT_EQ(ErrorOf([this] { DeleteSaverProject(Root(), QStringLiteral("Gone"), {}); }),
              QStringLiteral("Invalid filename"));
}

TEST_F(SaverStoreTest, NewProjectNamesHoldNoSeparatorDotsOrControlCharacters) {
    // Blanks, dots within a name and letters beyond ASCII are fine. Both kinds of slash are
    // refused, as are control characters, including 127, which lies above the printable ASCII
    // range and not below it like tab and line feed.
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("Birds"), true},
        {QStringLiteral("My Birds"), true},
        {QStringLiteral("V\u00f6gel"), true},
        {QStringLiteral("a.b"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("a\tb"), false},
        {QStringLiteral("a\nb"), false},
        {QString(QStringLiteral("a")) + QChar(127), false},
    };
    for (const auto &[name, valid] : cases)
        EXPECT_EQ(IsNewProjectName(name), valid) << name.toStdString();
}

TEST_F(SaverStoreTest, ProjectFoldersAreMadeOneLevelOnlyWhenMissing) {
    const QString project = root / QStringLiteral("Birds/");
    WriteBytes(project + QStringLiteral("keep.txt"), "keep");
    // An existing folder counts as success and keeps its contents, so a caller can use this
    // without looking first.
    EXPECT_TRUE(MakeProjectFolder(project));
    EXPECT_EQ(ReadBytes(project + QStringLiteral("keep.txt")), "keep");
    EXPECT_TRUE(MakeProjectFolder(project + QStringLiteral("ZANTO/")));
    // Both No and Parent are missing. Only the last level is ever made, so this fails instead of
    // building the whole path.
    EXPECT_FALSE(MakeProjectFolder(root / QStringLiteral("No/Parent/")));
    WriteBytes(root / QStringLiteral("File"), "x");
    // A file already has the name. The call reports failure and leaves the file as it was.
    EXPECT_FALSE(MakeProjectFolder(root / QStringLiteral("File/")));
    EXPECT_EQ(ReadBytes(root / QStringLiteral("File")), "x");
}

TEST_F(SaverStoreTest, SettingsFileIsMadeOnlyWhenAbsent) {
    const QString file = root / QStringLiteral("ZANTO.INI");
    CreateSaverSettingsWhenAbsent(file);
    EXPECT_EQ(ReadSaverComment(file), QStringLiteral("No Comment"));
    // Replaces the fresh file with different contents, so the second call can be seen to leave an
    // existing file alone instead of setting it back to the initial values.
    WriteBytes(file, "[Zanto]\r\n01=OWN|kept\r\n");
    CreateSaverSettingsWhenAbsent(file);
    EXPECT_EQ(ReadBytes(file), "[Zanto]\r\n01=OWN|kept\r\n");
}

TEST_F(SaverStoreTest, DeletingDoesNotDescendIntoFurtherFolders) {
    const QString project = ProjectFolder(Root(), QStringLiteral("Birds"));
    MakeProject(project);
    // Only the picture folder is emptied along with the project folder. Any other real folder
    // stays with everything in it and keeps the project folder from being removed.
    WriteBytes(project + QStringLiteral("Extra/keep.txt"), "keep");

    EXPECT_EQ(ErrorOf([this] { DeleteSaverProject(Root(), QStringLiteral("Birds"), {}); }),
              QStringLiteral("I/O error 145"));
    // The picture folder is removed before the project folder, so it is already gone when the
    // removal of the project folder fails.
    EXPECT_FALSE(QFile::exists(project + QStringLiteral("ZANTO")));
    EXPECT_EQ(ReadBytes(project + QStringLiteral("Extra/keep.txt")), "keep");
}

// Files elsewhere that a link in a project leads to: a delete must leave every one of them.
class LinkTargets {
public:
    // The names copy those of a real project. A deletion that followed a link here would find the
    // settings and the sequence file just where it expects them and remove them.
    LinkTargets() {
        WriteBytes(elsewhere / QStringLiteral("holiday.bmp"), "BM");
        WriteBytes(elsewhere / QStringLiteral("ZANTO/ZANTO.SEQ"), "[INDEX]\r\n");
        WriteBytes(elsewhere / QStringLiteral("ZANTO.INI"), "[Zanto]\r\n");
    }
    // Compares the names on both levels; capital letters sort before small ones, which puts
    // holiday.bmp last.
    void ExpectUntouched() const {
        EXPECT_EQ(EntriesOf(elsewhere.Path()),
                  QStringList(
                      {QStringLiteral("ZANTO"), QStringLiteral("ZANTO.INI"), QStringLiteral("holiday.bmp")}));
        EXPECT_EQ(EntriesOf(elsewhere / QStringLiteral("ZANTO")), QStringList{QStringLiteral("ZANTO.SEQ")});
    }
    TempFolder elsewhere;
};

TEST_F(SaverStoreTest, DeletingRemovesALinkedPictureFolderAsALink) {
    LinkTargets targets;
    const QString project = ProjectFolder(Root(), QStringLiteral("Birds"));
    WriteBytes(project + QStringLiteral("ZANTO.INI"), "[Zanto]\r\n");
    // The link stands where the real picture folder would be. Emptying it as a folder would delete
    // the files elsewhere, so it has to be removed as a single entry.
    ASSERT_TRUE(QFile::link(targets.elsewhere.Path(), project + QStringLiteral("ZANTO")));

    EXPECT_EQ(ErrorOf([this] { DeleteSaverProject(Root(), QStringLiteral("Birds"), {}); }),
              QStringLiteral("<no error>"));
    EXPECT_FALSE(QFileInfo::exists(root / QStringLiteral("Birds")));
    targets.ExpectUntouched();
}

TEST_F(SaverStoreTest, DeletingALinkedProjectRemovesOnlyTheLink) {
    LinkTargets targets;
    // Here the project folder itself is the link. Such a project is not listed, yet deleting it by
    // name works and takes away only the link.
    ASSERT_TRUE(QFile::link(targets.elsewhere.Path(), root / QStringLiteral("Birds")));

    EXPECT_EQ(ErrorOf([this] { DeleteSaverProject(Root(), QStringLiteral("Birds"), {}); }),
              QStringLiteral("<no error>"));
    // Asked about the link itself, since an existence check follows links and would also say no
    // for a link that merely lost its target.
    EXPECT_FALSE(QFileInfo(root / QStringLiteral("Birds")).isSymLink());
    targets.ExpectUntouched();
}

TEST_F(SaverStoreTest, DeletingFilesThatAreLinksRemovesTheLinks) {
    LinkTargets targets;
    const QString project = ProjectFolder(Root(), QStringLiteral("Birds"));
    MakeProject(project);
    // One link leads to a file and lies in the picture folder, the next leads to a folder and lies
    // in the project folder. The second is removed like a file, whereas a real folder in its place
    // would make the deletion fail.
    ASSERT_TRUE(QFile::link(targets.elsewhere / QStringLiteral("holiday.bmp"),
                            project + QStringLiteral("ZANTO/h.bmp")));
    ASSERT_TRUE(QFile::link(targets.elsewhere / QStringLiteral("ZANTO"), project + QStringLiteral("Other")));

    DeleteSaverProject(Root(), QStringLiteral("Birds"), {});
    EXPECT_FALSE(QFileInfo::exists(root / QStringLiteral("Birds")));
    targets.ExpectUntouched();
}

// A settings file that is a link to a file elsewhere: a comment write is refused with the usual
// error and the file elsewhere keeps its bytes.
TEST_F(SaverStoreTest, CommentWriteNeverWritesThroughALinkedSettingsFile) {
    TempFolder elsewhere;
    const QString bashrc = elsewhere / QStringLiteral(".bashrc");
    WriteBytes(bashrc, "alias ll='ls -l'\n");
    const QString settings = SaverSettingsFile(Root(), QStringLiteral("Birds"));
    // The project folder must exist before the link can be made in it.
    MakeFolder(ProjectFolder(Root(), QStringLiteral("Birds")));
    ASSERT_TRUE(QFile::link(bashrc, settings));

    EXPECT_EQ(ErrorOf([&] { WriteSaverComment(settings, QStringLiteral("Hello")); }),
              QStringLiteral("Unable to write to ") + settings);
    EXPECT_EQ(ReadBytes(bashrc), "alias ll='ls -l'\n");
    // The link is still there as well. The write is refused outright, unlike a picture copy, which
    // puts the new file in the link's place.
    EXPECT_TRUE(QFileInfo(settings).isSymLink());
}

TEST_F(SaverStoreTest, EngineIsCopiedOnlyIntoAProjectWithoutOne) {
    const QString project = ProjectFolder(Root(), QStringLiteral("Birds"));
    MakeFolder(project);
    CopyEngineIntoProject(Root(), project); // no master copy: silent, nothing made
    EXPECT_FALSE(QFile::exists(project + EngineFileName));

    WriteBytes(root / EngineFileName, "master");
    // Only the root's engine is given the execute right, so finding it on the copy below shows
    // that the permissions were copied along with the bytes.
    ASSERT_TRUE(QFile::setPermissions(root / EngineFileName,
                                      QFile::permissions(root / EngineFileName) | QFile::ExeOwner));
    CopyEngineIntoProject(Root(), project);
    EXPECT_EQ(ReadBytes(project + EngineFileName), "master");
    EXPECT_TRUE(QFile::permissions(project + EngineFileName) & QFile::ExeOwner); // the preview runs it

    // A later engine in the root does not replace the one a project already has; the project goes
    // on with its own copy.
    WriteBytes(root / EngineFileName, "newer master");
    CopyEngineIntoProject(Root(), project);
    EXPECT_EQ(ReadBytes(project + EngineFileName), "master");
}

TEST_F(SaverStoreTest, PreviewStartsTheProjectEngineInItsFolder) {
    // The folder name holds a blank and quotes: the path reaches the engine as one argument.
    const QString project = ProjectFolder(Root(), QStringLiteral("My \"Birds\""));
    const QString engine = project + EngineFileName;
    WriteBytes(engine, "#!/bin/sh\necho \"$0|$1|$#|$(pwd -P)\" > started.txt\n");
    ASSERT_TRUE(QFile::setPermissions(engine, QFile::permissions(engine) | QFile::ExeOwner));

    StartPreview(project);

    const QString marker = project + QStringLiteral("started.txt");
    QElapsedTimer timer;
    timer.start();
    // The preview runs on its own after StartPreview returns, so the result is awaited for up to
    // ten seconds. The wait is for contents, not for the file, because the shell creates the file
    // before it writes the line.
    while (ReadBytes(marker).isEmpty() && timer.elapsed() < 10000)
        QThread::msleep(20);
    // The "1" is the argument count: -s arrives alone, and the blank and the quotes in the path
    // have not split anything. The folder is compared in canonical form because "pwd -P" resolves
    // links, for instance in the path of the temporary folder.
    const QString expected =
        engine + QStringLiteral("|-s|1|") + QDir(project).canonicalPath() + QStringLiteral("\n");
    EXPECT_EQ(QString::fromUtf8(ReadBytes(marker)), expected);
}

TEST_F(SaverStoreTest, PreviewWithoutAnEngineIsSilent) {
    const QString project = ProjectFolder(Root(), QStringLiteral("Birds"));
    MakeFolder(project);
    // Starts at -1 so that the 0 checked below must have been written by StartPreview.
    qint64 processId = -1;
    EXPECT_NO_THROW(StartPreview(project, &processId));
    EXPECT_EQ(processId, 0) << "no process started";
    EXPECT_EQ(ShownWindows(), QStringList()) << "no box";
}

} // namespace
} // namespace zanto::test
