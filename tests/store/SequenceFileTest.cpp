// The sequence file rules on small real files.
#include "SequenceFile.h"

#include "ProfileFile.h"
#include "StoreFixture.h"
#include "WizError.h"

#include <QFile>
#include <functional>

namespace zanto::test {
namespace {

QString Value(const QString &path, const QString &section, const QString &key) {
    return ProfileFile(path).ReadString(section, key, QStringLiteral("<none>"));
}

// Keys come back in file order, and the tests compare that order too. An expectation such as
// Items, 05, Speed, 01 therefore also fixes where a write puts its keys.
QStringList Keys(const QString &path, const QString &section) {
    return ProfileFile(path).ReadSection(section);
}

// Turns UTF-8 literals into the list type the store functions take and return, so one helper
// serves both arguments and expected results.
QStringList Names(std::initializer_list<const char *> names) {
    QStringList list;
    for (const char *name : names)
        list.append(QString::fromUtf8(name));
    return list;
}

// Gives each test a fresh fixture with a ZANTO folder but no sequence file in it. A test makes the
// file through FileWith or CreateSequenceFile, or leaves it absent on purpose.
class SequenceFileTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // The folder has to exist before any write: CreateSequenceFile and AddSequence raise an
        // error when the parent folder is missing, as the refused writes test shows with "Gone".
        MakeFolder(root / QStringLiteral("ZANTO"));
    }
    // The file after `bytes` were written to it.
    QString FileWith(const QByteArray &bytes) {
        // Loops call this again to reset the file between cases, so it must replace the old
        // content and not append to it.
        WriteBytes(seq, bytes);
        return seq;
    }
    // Initialised while the object is constructed, before SetUp runs, so the base class must
    // already have given `root` its value by then.
    const QString seq = root / QStringLiteral("ZANTO/ZANTO.SEQ");
};

TEST(SequenceValues, SpeedAndMethodAreInterpretedOnce) {
    // The bands are below 10 for Fast, 10 to 19 for Medium and 20 upwards for Slow. The pairs 9/10
    // and 19/20 fix both edges; -4 and 1000 show that out of the way numbers are still sorted into
    // a band and not refused.
    const std::pair<int, Speed> speeds[] = {
        {-4, Speed::Fast},   {0, Speed::Fast},    {1, Speed::Fast},  {9, Speed::Fast},  {10, Speed::Medium},
        {15, Speed::Medium}, {19, Speed::Medium}, {20, Speed::Slow}, {30, Speed::Slow}, {1000, Speed::Slow}};
    for (const auto &[value, speed] : speeds)
        EXPECT_EQ(SpeedFromValue(value), speed) << value;
    // Each written number lies inside its own band, so a saved speed reads back as the same one:
    // Medium writes 15, which falls in 10 to 19.
    EXPECT_EQ(SpeedValue(Speed::Fast), 1);
    EXPECT_EQ(SpeedValue(Speed::Medium), 15);
    EXPECT_EQ(SpeedValue(Speed::Slow), 30);

    // Only the text before the first "|" counts, with blanks trimmed and letter case ignored, and
    // it must match as a whole: "Spinning" is not Spin, and "|Spin" has an empty first field. What
    // is not Spin becomes Random, the empty text included.
    const std::pair<const char *, Method> effects[] = {
        {"Spin|6|1", Method::Spin}, {"spin|3|9", Method::Spin},       {" SPIN |6|1", Method::Spin},
        {"sPiN", Method::Spin},     {"Random|6|1", Method::Random},   {"", Method::Random},
        {"|Spin", Method::Random},  {"Spinning|6|1", Method::Random},
    };
    for (const auto &[effect, method] : effects)
        EXPECT_EQ(MethodFromEffect(QString::fromUtf8(effect)), method) << effect;
    EXPECT_EQ(EffectValue(Method::Spin), QStringLiteral("Spin|6|1"));
    EXPECT_EQ(EffectValue(Method::Random), QStringLiteral("Random|6|1"));
}

TEST(SequenceValues, NamesTheFileCannotHoldAreInvalid) {
    // A name becomes both a list value and a section header. Brackets and line breaks would break
    // the header, a surrounding pair of quotes is stripped when a value is read, and INDEX is the
    // section that holds the list itself. The check ignores letter case and outer blanks, so "
    // Index " fails too.
    for (const char *name : {"INDEX", "index", " Index ", "a]b", "[a", "a\nb", "a\rb", "a\tb", "'quoted'",
                             "\"quoted\"", "", "   "})
        EXPECT_FALSE(IsValidSequenceName(QString::fromUtf8(name))) << name;
    // A single quote inside a word is no surrounding pair, and "INDEXES" only begins like the
    // reserved name. " Birds " passes because outer blanks are trimmed when the name is added.
    for (const char *name : {"Birds", "INDEXES", "my index", "a|b", "a=b", ";a", "it's", "Vögel", " Birds "})
        EXPECT_TRUE(IsValidSequenceName(QString::fromUtf8(name))) << name;
}

TEST_F(SequenceFileTest, NewProjectListsNothingAndReadsSlow) {
    CreateSequenceFile(seq);
    EXPECT_EQ(ReadBytes(seq), "[INDEX]\r\nItems=0\r\nSpeed=30\r\n");
    EXPECT_TRUE(ReadSequenceList(seq).isEmpty());

    // The last argument is the error text to raise if the new name is refused; this name is valid,
    // so it is not used here.
    AddSequence(seq, {QStringLiteral("Birds")}, BadName);
    Sequence read;
    // The result starts with a wrong picture and the method opposite to the expected one, so the
    // test fails if ReadSequence appends to the list or leaves a field unset.
    read.pictures = {QStringLiteral("stale.bmp")};
    read.method = Method::Random;
    ASSERT_TRUE(ReadSequence(seq, QStringLiteral("Birds"), read));
    EXPECT_TRUE(read.pictures.isEmpty());
    EXPECT_EQ(read.method, Method::Spin);
    EXPECT_EQ(ReadSaverSettings(seq).speed, Speed::Slow);
    EXPECT_EQ(ReadSaverSettings(seq).speedValue, 30);
}

TEST_F(SequenceFileTest, CreatingLeavesAnExistingFileAlone) {
    // One entry and Speed=1 differ from the text of a new project, so overwriting the file would
    // show in the bytes.
    const QByteArray before = "[INDEX]\r\nItems=1\r\n01=Birds\r\nSpeed=1\r\n";
    CreateSequenceFile(FileWith(before));
    EXPECT_EQ(ReadBytes(seq), before);
}

TEST_F(SequenceFileTest, AMissingFileReadsEmpty) {
    const QString missing = root / QStringLiteral("ZANTO/none.SEQ");
    EXPECT_TRUE(ReadSequenceList(missing).isEmpty());
    EXPECT_TRUE(ReadPictures(missing, QStringLiteral("Birds")).isEmpty());
    EXPECT_TRUE(GatherUsedPictures(missing).Names().isEmpty());
    Sequence read;
    // A sequence that cannot be found still reads successfully, as an empty one with defaults.
    // ReadSequence returns false for blank names and for INDEX, which other tests cover.
    ASSERT_TRUE(ReadSequence(missing, QStringLiteral("Birds"), read));
    EXPECT_EQ(ReadSaverSettings(missing).speed, Speed::Slow);
    EXPECT_EQ(read.method, Method::Spin);
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(SequenceFileTest, SpeedIsReadFromTheIndex) {
    struct Case {
        QByteArray speedLine;
        Speed speed;
        int value;
    };
    // A missing, empty or not wholly numeric value falls back to 30, so "5x" is not read as 5.
    // Hexadecimal is accepted: 0x0A is 10 and therefore Medium.
    const Case cases[] = {
        {"Speed=9\r\n", Speed::Fast, 9},
        {"Speed=10\r\n", Speed::Medium, 10},
        {"Speed=19\r\n", Speed::Medium, 19},
        {"Speed=20\r\n", Speed::Slow, 20},
        {"", Speed::Slow, 30},
        {"Speed=\r\n", Speed::Slow, 30},
        {"Speed=fast\r\n", Speed::Slow, 30},
        {"Speed=5x\r\n", Speed::Slow, 30},
        {"Speed=0x0A\r\n", Speed::Medium, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speedLine.toStdString());
        // The speed line comes last in the section, so the case with an empty line leaves the key
        // out altogether.
        FileWith("[INDEX]\r\nItems=1\r\n01=Birds\r\n" + c.speedLine);
        const SaverSettings read = ReadSaverSettings(seq);
        EXPECT_EQ(read.speed, c.speed);
        // The number itself is kept beside the band: 19 stays 19 although Medium would be written
        // as 15.
        EXPECT_EQ(read.speedValue, c.value);
    }
}

TEST_F(SequenceFileTest, EffectIsReadByItsFirstFieldAndWrittenInFull) {
    struct Case {
        QByteArray section;
        Method method;
        QString effect;
    };
    // An absent key and an empty one differ. Without the key, or without the whole section, the
    // default "Spin|6|1" applies; "Effect=" is a present but empty text and so means Random.
    const Case cases[] = {
        {"[Birds]\r\nEffect=spin|3|9\r\n", Method::Spin, "spin|3|9"},
        {"[Birds]\r\nEffect=\r\n", Method::Random, ""},
        {"[Birds]\r\nItems=0\r\n", Method::Spin, "Spin|6|1"},
        {"", Method::Spin, "Spin|6|1"},
        {"[Birds]\r\nEffect=Random|2|2\r\n", Method::Random, "Random|2|2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.section.toStdString());
        FileWith("[INDEX]\r\nItems=1\r\n01=Birds\r\nSpeed=30\r\n" + c.section);
        Sequence read;
        // The section is "Birds" but the lookup says "birds": names match without regard to letter
        // case.
        ASSERT_TRUE(ReadSequence(seq, QStringLiteral("birds"), read));
        EXPECT_EQ(read.method, c.method);
        EXPECT_EQ(read.effect, c.effect);

        // Only the method is handed on, not the text that was read, so "spin|3|9" is stored as
        // "Spin|6|1" and its own second and third fields are lost. The speed is passed back
        // because every save of a sequence writes the project speed as well.
        SaveSequence(seq, QStringLiteral("Birds"), read.pictures, read.method, ReadSaverSettings(seq).speed);
        EXPECT_EQ(Value(seq, QStringLiteral("Birds"), QStringLiteral("Effect")), EffectValue(c.method));
    }
}

TEST_F(SequenceFileTest, AddingPutsTheNewNameFirst) {
    FileWith("[INDEX]\r\nItems=2\r\n01=Cats\r\n02=Dogs\r\nSpeed=15\r\n[Cats]\r\nItems=1\r\n01=cat.bmp\r\n");
    // The caller passes the complete new list with the added name at the front, not just the
    // addition. The name is stored trimmed.
    AddSequence(seq, Names({" Birds ", "Cats", "Dogs"}), BadName);

    EXPECT_EQ(ReadSequenceList(seq), Names({"Birds", "Cats", "Dogs"}));
    EXPECT_EQ(Value(seq, "INDEX", "Items"), "3");
    EXPECT_EQ(Value(seq, "INDEX", "Speed"), "15");
    // A new section holds the effect alone. Without "Items" its picture list reads as empty, which
    // the new project test relies on.
    EXPECT_EQ(Keys(seq, "Birds"), Names({"Effect"}));
    EXPECT_EQ(Value(seq, "Birds", "Effect"), "Spin|6|1");
    EXPECT_EQ(ReadPictures(seq, "Cats"), Names({"cat.bmp"}));
}

TEST_F(SequenceFileTest, SavingReplacesTheSectionAndTheProjectSpeed) {
    FileWith("[INDEX]\r\nItems=2\r\n01=Birds\r\n02=Cats\r\nSpeed=30\r\n"
             "[Birds]\r\nEffect=Spin|6|1\r\nItems=3\r\n01=a.bmp\r\n02=b.bmp\r\n03=c.bmp\r\nEngineNote=x\r\n"
             "[Cats]\r\nItems=1\r\n01=cat.bmp\r\n");
    // The whole section is replaced, so the surplus position 03 and the unknown key EngineNote
    // both go; renaming, by contrast, keeps unknown keys. The same picture may be listed twice and
    // keeps both places.
    SaveSequence(seq, QStringLiteral(" Birds "), Names({"b.bmp", "b.bmp"}), Method::Random, Speed::Fast);

    EXPECT_EQ(Value(seq, "INDEX", "Speed"), "1");
    // This is the order a save writes: the count, the effect, then the positions.
    EXPECT_EQ(Keys(seq, "Birds"), Names({"Items", "Effect", "01", "02"}));
    EXPECT_EQ(Value(seq, "Birds", "Effect"), "Random|6|1");
    EXPECT_EQ(ReadPictures(seq, "Birds"), Names({"b.bmp", "b.bmp"}));
    EXPECT_EQ(ReadPictures(seq, "Cats"), Names({"cat.bmp"}));

    // There is one speed for the project, so saving Cats with Medium replaces the 1 that saving
    // Birds had just stored.
    SaveSequence(seq, QStringLiteral("Cats"), Names({"cat.bmp"}), Method::Spin, Speed::Medium);
    EXPECT_EQ(Value(seq, "INDEX", "Speed"), "15");
}

TEST_F(SequenceFileTest, RewritingPicturesKeepsTheEffect) {
    FileWith("[INDEX]\r\nItems=1\r\n01=Birds\r\nSpeed=30\r\n"
             "[Birds]\r\nEffect=Random|6|1\r\nItems=3\r\n01=a.bmp\r\n02=b.bmp\r\n03=c.bmp\r\n");
    // Three pictures become two, so position 03 has to be removed and not just left behind a
    // smaller "Items".
    RewritePictures(seq, QStringLiteral("Birds"), 3, Names({"c.bmp", "a.bmp"}));

    EXPECT_EQ(ReadPictures(seq, "Birds"), Names({"c.bmp", "a.bmp"}));
    // Effect and Items stay at the head of the section, and the positions follow them. Unlike a
    // save, a rewrite does not build the section anew.
    EXPECT_EQ(Keys(seq, "Birds"), Names({"Effect", "Items", "01", "02"}));
    EXPECT_EQ(Value(seq, "Birds", "Effect"), "Random|6|1");
}

TEST_F(SequenceFileTest, DeletingTheOnlySequenceLeavesAnEmptyIndex) {
    FileWith("[INDEX]\r\nItems=1\r\n01=Birds\r\nSpeed=15\r\n[Birds]\r\nEffect=Spin|6|1\r\nItems=1\r\n01=a."
             "bmp\r\n");
    // A real file with the name of the listed picture, to prove below that deleting a sequence
    // does not delete pictures from disk.
    WriteBytes(root / QStringLiteral("ZANTO/a.bmp"), "BM");
    EXPECT_TRUE(DeleteSequence(seq, QStringLiteral("BIRDS")));

    // The list entry and the section are both gone, while the speed of the project survives an
    // empty list.
    EXPECT_EQ(ReadBytes(seq), "[INDEX]\r\nItems=0\r\nSpeed=15\r\n");
    EXPECT_TRUE(QFile::exists(root / QStringLiteral("ZANTO/a.bmp")));
}

TEST_F(SequenceFileTest, DeletingKeepsTheOthersInOrder) {
    FileWith("[INDEX]\r\nItems=3\r\n01=Birds\r\n02=Cats\r\n03=Dogs\r\nSpeed=1\r\n"
             "[Birds]\r\nItems=0\r\n[Cats]\r\nItems=1\r\n01=c.bmp\r\n[Dogs]\r\nItems=1\r\n01=d.bmp\r\n");
    // The name is matched after trimming and without regard to letter case, so " cats\t" finds
    // "Cats".
    EXPECT_TRUE(DeleteSequence(seq, QStringLiteral(" cats\t")));

    EXPECT_EQ(ReadSequenceList(seq), Names({"Birds", "Dogs"}));
    // Deleting takes out the old positions and appends the new ones, so they end up behind Speed.
    // Dogs moves up from 03 to 02.
    EXPECT_EQ(Keys(seq, "INDEX"), Names({"Items", "Speed", "01", "02"}));
    EXPECT_FALSE(ProfileFile(seq).SectionExists(QStringLiteral("Cats")));
    EXPECT_EQ(ReadPictures(seq, "Dogs"), Names({"d.bmp"}));
    EXPECT_EQ(Value(seq, "INDEX", "Speed"), "1");
}

TEST_F(SequenceFileTest, DeletingANameNotListedChangesNothing) {
    // "Cats" has a section but is not listed; it is not deleted either.
    const QByteArray before = "[INDEX]\nItems=1\n01=Birds\nSpeed=30\n[Cats]\nItems=0\n";
    // The bytes use bare line feeds where the store writes CR LF, so even a rewrite with the same
    // content would be noticed if it changed the line ends.
    FileWith(before);
    EXPECT_FALSE(DeleteSequence(seq, QStringLiteral("Cats")));
    EXPECT_FALSE(DeleteSequence(seq, QStringLiteral("   ")));
    EXPECT_EQ(ReadBytes(seq), before);
}

// A renamed sequence keeps its place in the list and every key of its section, own words with
// their blanks and keys this program does not know included.
TEST_F(SequenceFileTest, RenamingMovesTheSectionAndTheListEntryWithEveryKey) {
    // Cats sits in the middle of the list and of the sections, so a change of place would show in
    // either.
    FileWith("[INDEX]\r\nItems=3\r\n01=Birds\r\n02=Cats\r\n03=Dogs\r\nSpeed=1\r\n"
             "[Birds]\r\nItems=0\r\n[Cats]\r\nItems=1\r\nEffect=Random|6|1\r\n01=c.bmp\r\n"
             "Words01=\" purr \"\r\nLater=kept\r\n[Dogs]\r\nItems=0\r\n");
    // The two texts are the errors for an invalid name and for one already in use. The old name is
    // found without regard to letter case and the new one is trimmed.
    RenameSequence(seq, QStringLiteral("cats"), QStringLiteral(" Kittens "), "bad", "taken %s");
    // The list entry keeps position 02, but the renamed section moves to the end of the file. The
    // quotes around " purr " must survive as written, or its outer blanks would be lost at the
    // next read.
    EXPECT_EQ(ReadBytes(seq), "[INDEX]\r\nItems=3\r\n01=Birds\r\n02=Kittens\r\n03=Dogs\r\nSpeed=1\r\n"
                              "[Birds]\r\nItems=0\r\n[Dogs]\r\nItems=0\r\n[Kittens]\r\nItems=1\r\n"
                              "Effect=Random|6|1\r\n01=c.bmp\r\nWords01=\" purr \"\r\nLater=kept\r\n");
    // Only the letter case changed: the section keeps its keys.
    RenameSequence(seq, QStringLiteral("Kittens"), QStringLiteral("KITTENS"), "bad", "taken %s");
    // The name's own old spelling must not count as taken, although it is equal when letter case
    // is ignored.
    EXPECT_EQ(ReadSequenceList(seq), Names({"Birds", "KITTENS", "Dogs"}));
    EXPECT_EQ(ReadPictures(seq, "KITTENS"), Names({"c.bmp"}));

    const QByteArray before = ReadBytes(seq);
    // "dogs" collides with the listed "Dogs", and the message shows the name as the caller typed
    // it. The other three fail the name check.
    const struct {
        const char *name;
        const char *error;
    } refused[] = {{"dogs", "taken dogs"}, {"In[dex", "bad"}, {"index", "bad"}, {"  ", "bad"}};
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ErrorOf([&] { RenameSequence(seq, "KITTENS", r.name, "bad", "taken %s"); }),
                  QString::fromLatin1(r.error));
        // A refused rename must change neither the list nor a section.
        EXPECT_EQ(ReadBytes(seq), before);
    }
    // Not listed: nothing changes.
    RenameSequence(seq, QStringLiteral("Horses"), QStringLiteral("Ponies"), "bad", "taken %s");
    EXPECT_EQ(ReadBytes(seq), before);
}

// Position 05 lies beyond "Items": never read, and left where it is.
TEST_F(SequenceFileTest, GapsAreSkippedAndClosedByTheNextRewrite) {
    // The list has empty positions 02 and 04. Birds has an empty 02 and no 04 at all, so both
    // kinds of gap are present.
    const QByteArray gappy =
        "[INDEX]\r\nItems=4\r\n01=Birds\r\n02=\r\n03=Cats\r\n04=\r\n05=Beyond\r\nSpeed=30\r\n"
        "[Birds]\r\nItems=4\r\n01=a.bmp\r\n02=\r\n03=b.bmp\r\n05=beyond.bmp\r\n"
        "[Cats]\r\nItems=1\r\n01=c.bmp\r\n";
    FileWith(gappy);
    EXPECT_EQ(ReadSequenceList(seq), Names({"Birds", "Cats"}));
    EXPECT_EQ(ReadPictures(seq, "Birds"), Names({"a.bmp", "b.bmp"}));
    Sequence read;
    ASSERT_TRUE(ReadSequence(seq, QStringLiteral("Birds"), read));
    EXPECT_EQ(read.pictures, Names({"a.bmp", "b.bmp"}));
    EXPECT_EQ(GatherUsedPictures(seq).Names(), Names({"a.bmp", "b.bmp", "c.bmp"}));

    struct Case {
        const char *what;
        std::function<void()> rewrite;
        const char *section;
        QStringList keys;
    };
    // Expected key order after each kind of rewrite. Adding fills positions 01 to 03 in place and
    // removes 04. Deleting and rewriting pictures remove the old positions first and append the
    // new ones, so 01 lands after 05. In all three, 05 stays because it lies beyond "Items".
    const Case cases[] = {
        {"add",
         [&] {
             AddSequence(seq, Names({"Dogs", "Birds", "Cats"}), BadName);
         },
         "INDEX", Names({"Items", "01", "02", "03", "05", "Speed"})},
        {"delete", [&] { DeleteSequence(seq, QStringLiteral("Cats")); }, "INDEX",
         Names({"Items", "05", "Speed", "01"})},
        {"rewrite",
         [&] {
             RewritePictures(seq, QStringLiteral("Birds"), 2, Names({"b.bmp", "a.bmp"}));
         },
         "Birds", Names({"Items", "05", "01", "02"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must start from the gaps again, because the one before has closed them.
        FileWith(gappy);
        c.rewrite();
        EXPECT_EQ(Keys(seq, QString::fromUtf8(c.section)), c.keys);
    }
}

// A file from elsewhere may claim any length; only the keys it holds cost anything.
TEST_F(SequenceFileTest, AHugeItemsCountReadsOnlyTheKeysPresent) {
    // The count is the largest 32-bit signed number, so stepping through every position up to it
    // would take far too long. The key "1" is no position, since positions have at least two
    // digits, while "100" is one.
    FileWith("[INDEX]\r\nItems=2147483647\r\n01=Birds\r\n03=Cats\r\nSpeed=30\r\n"
             "[Birds]\r\nItems=2147483647\r\n01=a.bmp\r\n1=not-a-position.bmp\r\n100=b.bmp\r\n");
    EXPECT_EQ(ReadSequenceList(seq), Names({"Birds", "Cats"}));
    EXPECT_EQ(ReadPictures(seq, "Birds"), Names({"a.bmp", "b.bmp"}));
    EXPECT_EQ(GatherUsedPictures(seq).Names(), Names({"a.bmp", "b.bmp"}));

    RewritePictures(seq, QStringLiteral("Birds"), 2, Names({"b.bmp"}));
    // Positions 01 and 100 are removed and the single new 01 is appended. The key "1" is not a
    // position, so it stays where it was.
    EXPECT_EQ(Keys(seq, "Birds"), Names({"Items", "1", "01"}));
    DeleteSequence(seq, QStringLiteral("Birds"));
    EXPECT_EQ(ReadSequenceList(seq), Names({"Cats"}));
    // Cats moves from 03 to 01 once Birds is gone.
    EXPECT_EQ(Keys(seq, "INDEX"), Names({"Items", "Speed", "01"}));
}

TEST_F(SequenceFileTest, TheHundredthEntryHasKey100) {
    CreateSequenceFile(seq);
    QStringList names;
    QStringList pictures;
    // Counting down while prepending names and appending pictures gives Seq1 to Seq100 but p100 to
    // p1. The opposite orders make a mix-up of the two lists visible.
    for (int i = 100; i >= 1; --i) {
        names.prepend(QStringLiteral("Seq%1").arg(i));
        pictures.append(QStringLiteral("p%1.bmp").arg(i));
    }
    AddSequence(seq, names, BadName);
    SaveSequence(seq, names.front(), pictures, Method::Spin, Speed::Slow);

    EXPECT_EQ(Value(seq, "INDEX", "99"), "Seq99");
    EXPECT_EQ(Value(seq, "INDEX", "100"), "Seq100");
    // Positions are padded to two digits and simply grow to three. As the pictures run backwards,
    // position n holds p(101 - n): 100 gives p1 and 09 gives p92.
    EXPECT_EQ(Value(seq, "Seq1", "100"), "p1.bmp");
    EXPECT_EQ(Value(seq, "Seq1", "09"), "p92.bmp");
    EXPECT_EQ(ReadSequenceList(seq), names);
    EXPECT_EQ(ReadPictures(seq, "Seq1"), pictures);
}

TEST_F(SequenceFileTest, GatheringNamesEachPictureOnce) {
    // Covers what gathering must pass over: the blank entry 02, which must not lead to the section
    // with the empty name, the entry "Missing" without a section, and position 04 of Cats beyond
    // its count of 3.
    FileWith("[INDEX]\r\nItems=4\r\n01=Birds\r\n02=\r\n03=Cats\r\n04=Missing\r\nSpeed=30\r\n"
             "[Birds]\r\nItems=3\r\n01=Bird.BMP\r\n02=wing.bmp\r\n03=bird.bmp\r\n"
             "[Cats]\r\nItems=3\r\n01=cat.bmp\r\n02=WING.BMP\r\n03=cat.bmp\r\n04=beyond.bmp\r\n"
             "[]\r\nItems=1\r\n01=nameless.bmp\r\n");
    const UsedPictures used = GatherUsedPictures(seq);
    // Pictures are compared without regard to letter case, and the first spelling met is kept:
    // "Bird.BMP" wins over the later "bird.bmp", and "wing.bmp" over "WING.BMP" from another
    // sequence.
    EXPECT_EQ(used.Names(), Names({"Bird.BMP", "wing.bmp", "cat.bmp"}));
    for (const char *name : {"BIRD.bmp", "Wing.Bmp", "cat.bmp"})
        EXPECT_TRUE(used.Contains(QString::fromLatin1(name))) << name;
    // The whole name has to match, so "bird" without its extension is not found.
    for (const char *name : {"beyond.bmp", "nameless.bmp", "bird", ""})
        EXPECT_FALSE(used.Contains(QString::fromLatin1(name))) << name;
}

TEST_F(SequenceFileTest, RefusedWritesRaiseTheErrorAndKeepTheFile) {
    CreateSequenceFile(seq);
    AddSequence(seq, Names({"Birds"}), BadName);
    SaveSequence(seq, QStringLiteral("Birds"), Names({"a.bmp"}), Method::Spin, Speed::Medium);
    // Taken before the file becomes read-only and compared after each write, so a write that fails
    // must not leave part of its change behind.
    const QByteArray before = ReadBytes(seq);
    SetReadOnly(seq, true);

    // Each of these would change the file if it were writable, so unchanged bytes really mean that
    // the write was refused.
    const std::pair<const char *, std::function<void()>> writes[] = {
        {"add",
         [&] {
             AddSequence(seq, Names({"Cats", "Birds"}), BadName);
         }},
        {"save", [&] { SaveSequence(seq, QStringLiteral("Birds"), {}, Method::Random, Speed::Fast); }},
        {"rewrite", [&] { RewritePictures(seq, QStringLiteral("Birds"), 1, {}); }},
        {"delete", [&] { DeleteSequence(seq, QStringLiteral("Birds")); }},
    };
    for (const auto &[what, write] : writes) {
        SCOPED_TRACE(what);
        EXPECT_EQ(ErrorOf(write), UnableToWriteText(seq));
        EXPECT_EQ(ReadBytes(seq), before);
    }
    // A read-only file can still be read.
    EXPECT_EQ(ReadPictures(seq, "Birds"), Names({"a.bmp"}));

    // Here the folder is what is missing. Both calls report the full path of the file, and neither
    // creates folders on the way.
    const QString missing = root / QStringLiteral("Gone/ZANTO/ZANTO.SEQ");
    EXPECT_EQ(ErrorOf([&] { CreateSequenceFile(missing); }), UnableToWriteText(missing));
    EXPECT_EQ(ErrorOf([&] { AddSequence(missing, Names({"Birds"}), BadName); }), UnableToWriteText(missing));
    EXPECT_FALSE(QFile::exists(root / QStringLiteral("Gone")));
}

TEST_F(SequenceFileTest, AddingARefusedNameLeavesTheFileAsItWas) {
    const QByteArray before =
        "[INDEX]\r\nItems=1\r\n01=Birds\r\nSpeed=30\r\n[Birds]\r\nItems=1\r\n01=a.bmp\r\n";
    FileWith(before);
    // A line break could otherwise smuggle in lines of its own: "x\\r\\n[INDEX]" would begin a
    // second INDEX section.
    for (const char *name : {"INDEX", "index", "a]b", "a[b", "a\nb", "x\r\n[INDEX]", "'q'"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ErrorOf([&] {
                      AddSequence(seq, {QString::fromUtf8(name), QStringLiteral("Birds")}, BadName);
                  }),
                  BadName);
        EXPECT_EQ(ReadBytes(seq), before);
    }
}

TEST_F(SequenceFileTest, ASequenceAlreadyInTheFileIsSavedAndDeletedWhateverItsName) {
    // A name with "[" can come from a file made elsewhere; only adding refuses it.
    FileWith("[INDEX]\r\nItems=2\r\n01=[Old\r\n02=Birds\r\nSpeed=30\r\n[[Old]\r\nItems=1\r\n01=a.bmp\r\n");
    // The header "[[Old]" names the section "[Old", which matches the list entry, so the sequence
    // can be reached although its name would be refused as a new one.
    ASSERT_EQ(ReadSequenceList(seq), Names({"[Old", "Birds"}));
    SaveSequence(seq, QStringLiteral("[Old"), Names({"b.bmp", "c.bmp"}), Method::Random, Speed::Fast);
    EXPECT_EQ(ReadPictures(seq, QStringLiteral("[Old")), Names({"b.bmp", "c.bmp"}));
    RewritePictures(seq, QStringLiteral("[Old"), 2, Names({"c.bmp"}));
    EXPECT_EQ(ReadPictures(seq, QStringLiteral("[Old")), Names({"c.bmp"}));
    // Trimming and ignoring letter case apply to such names as well.
    EXPECT_TRUE(DeleteSequence(seq, QStringLiteral(" [old ")));
    EXPECT_EQ(ReadSequenceList(seq), Names({"Birds"}));
    EXPECT_FALSE(ProfileFile(seq).SectionExists(QStringLiteral("[Old")));
}

// Names that a file made elsewhere holds are the file's own: adding beside them never blames the
// new name, and every one of them reads back as it was, its pictures with it.
TEST_F(SequenceFileTest, AddingBesideNamesTheFileAlreadyHoldsKeepsThemAsTheyAre) {
    // Each name fails the check for new names or comes close to it. Reading strips one surrounding
    // pair of quotes, so entry 03 yields the name "q" with one pair left, which is its section.
    // 's'x begins with a quote but does not end with one and stays whole.
    FileWith("[INDEX]\r\nItems=4\r\n01=Tab\tIn\r\n02=Be\x07ll\r\n03=\"\"q\"\"\r\n04='s'x\r\nSpeed=15\r\n"
             "[Tab\tIn]\r\nItems=1\r\n01=t.bmp\r\n[Be\x07ll]\r\nItems=1\r\n01=b.bmp\r\n"
             "[\"q\"]\r\nItems=1\r\n01=q.bmp\r\n['s'x]\r\nItems=1\r\n01=s.bmp\r\n");
    const QStringList old = ReadSequenceList(seq);
    ASSERT_EQ(old, Names({"Tab\tIn", "Be\x07ll", "\"q\"", "'s'x"}));
    // Joins the pictures of all given names. A name altered by a rewrite would no longer find its
    // section, and its picture would be absent from the result.
    const auto picturesOf = [&](const QStringList &names) {
        QStringList pictures;
        for (const QString &name : names)
            pictures += ReadPictures(seq, name);
        return pictures;
    };
    const QStringList oldPictures = picturesOf(old);
    ASSERT_EQ(oldPictures, Names({"t.bmp", "b.bmp", "q.bmp", "s.bmp"}));

    // ErrorOf yields "<no error>" when nothing was raised. Only the first name is new; the old
    // ones behind it must pass unchecked.
    EXPECT_EQ(ErrorOf([&] { AddSequence(seq, QStringList{QStringLiteral("Birds")} + old, BadName); }),
              QStringLiteral("<no error>"));
    // The quoted name must be written so that it keeps its own quotes when read. If they were
    // stripped, the list would say q and miss the section.
    EXPECT_EQ(ReadSequenceList(seq), QStringList{QStringLiteral("Birds")} + old);
    EXPECT_EQ(picturesOf(old), oldPictures);
    // Deleting writes the rest of the list back the same way.
    EXPECT_TRUE(DeleteSequence(seq, QStringLiteral("Birds")));
    EXPECT_EQ(ReadSequenceList(seq), old);
    EXPECT_EQ(picturesOf(old), oldPictures);
    // The new name itself is still checked.
    EXPECT_EQ(ErrorOf([&] { AddSequence(seq, QStringList{QStringLiteral("a\tb")} + old, BadName); }),
              BadName);
}

// A file made elsewhere may list "INDEX": it is no sequence, so no rule reads the list as its pictures
// or writes over the list, and the next rewrite of the list leaves it out.
TEST_F(SequenceFileTest, AListedIndexIsNeverTakenAsASequence) {
    // Two spellings of the reserved name, one with outer blank and tab, beside one real sequence.
    const QByteArray before = "[INDEX]\r\nItems=3\r\n01=Birds\r\n02=index\r\n03= INDEX\t\r\nSpeed=15\r\n"
                              "[Birds]\r\nItems=1\r\n01=a.bmp\r\n";
    FileWith(before);
    EXPECT_EQ(ReadSequenceList(seq), Names({"Birds"}));
    ASSERT_EQ(ReadAllSequences(seq).sequences.size(), 1);
    EXPECT_EQ(ReadAllSequences(seq).sequences.front().name, QStringLiteral("Birds"));
    EXPECT_EQ(GatherUsedPictures(seq).Names(), Names({"a.bmp"}));

    // Each rule takes the name as an argument, so all of them run with every spelling below. Save
    // would also change the speed from 15 to 1 if it got past the name.
    const std::pair<const char *, std::function<void(const QString &)>> rules[] = {
        {"save",
         [&](const QString &n) { SaveSequence(seq, n, Names({"x.bmp"}), Method::Random, Speed::Fast); }},
        {"rewrite", [&](const QString &n) { RewritePictures(seq, n, 3, Names({"x.bmp"})); }},
        {"delete", [&](const QString &n) { EXPECT_FALSE(DeleteSequence(seq, n)); }},
        {"read",
         [&](const QString &n) {
             Sequence read;
             EXPECT_FALSE(ReadSequence(seq, n, read));
             EXPECT_TRUE(ReadPictures(seq, n).isEmpty());
         }},
    };
    for (const auto &[rule, apply] : rules)
        for (const char *name : {"INDEX", "index", " Index "}) {
            SCOPED_TRACE(std::string(rule) + " " + name);
            apply(QString::fromUtf8(name));
            EXPECT_EQ(ReadBytes(seq), before);
        }

    // The caller hands the reserved name back in the list, and it is dropped: Items becomes 2 and
    // position 03 disappears instead of keeping its old text.
    AddSequence(seq, Names({"Cats", "Birds", "INDEX"}), BadName);
    EXPECT_EQ(ReadSequenceList(seq), Names({"Cats", "Birds"}));
    EXPECT_EQ(Value(seq, "INDEX", "Items"), "2");
    EXPECT_EQ(Value(seq, "INDEX", "03"), "<none>");
    EXPECT_TRUE(DeleteSequence(seq, QStringLiteral("Birds")));
    EXPECT_TRUE(DeleteSequence(seq, QStringLiteral("Cats")));
    EXPECT_EQ(ReadBytes(seq), "[INDEX]\r\nItems=0\r\nSpeed=15\r\n");
}

TEST_F(SequenceFileTest, PictureNameCheck) {
    // A picture name must be a plain file name without a folder part, outer blanks, a surrounding
    // pair of quotes or line breaks. Brackets are allowed, as the name is stored as a value and
    // not as a header.
    const std::pair<const char *, bool> cases[] = {
        {"a.bmp", true},      {"Bird 1.BMP", true}, {"a[1].bmp", true},   {"../a.bmp", false},
        {"sub/a.bmp", false}, {"..", false},        {"", false},          {" a.bmp", false},
        {"a.bmp ", false},    {"'a.bmp'", false},   {"\"a.bmp\"", false}, {"a\r\n02=b.bmp", false},
    };
    for (const auto &[name, valid] : cases)
        EXPECT_EQ(IsValidPictureName(QString::fromUtf8(name)), valid) << name;
}

TEST_F(SequenceFileTest, PictureNamesThatAreNotPlainFileNamesAreRefused) {
    const QByteArray before =
        "[INDEX]\r\nItems=1\r\n01=Birds\r\nSpeed=30\r\n[Birds]\r\nItems=1\r\n01=a.bmp\r\n";
    FileWith(before);
    for (const char *picture :
         {"../a.bmp", "sub/a.bmp", "..", "", "a.bmp\r\n02=b.bmp", " a.bmp", "'a.bmp'"}) {
        SCOPED_TRACE(picture);
        // The valid name comes first, so a check made only while writing each entry would already
        // have changed the file when it met the bad one.
        const QStringList pictures = {QStringLiteral("b.bmp"), QString::fromUtf8(picture)};
        EXPECT_EQ(
            ErrorOf([&] { SaveSequence(seq, QStringLiteral("Birds"), pictures, Method::Spin, Speed::Fast); }),
            QStringLiteral("Invalid filename"));
        EXPECT_EQ(ErrorOf([&] { RewritePictures(seq, QStringLiteral("Birds"), 1, pictures); }),
                  QStringLiteral("Invalid filename"));
        // Also covers the project speed: the refused save asked for Fast, yet Speed must still be
        // 30.
        EXPECT_EQ(ReadBytes(seq), before);
    }
}

TEST_F(SequenceFileTest, BlankNamesReadAndWriteNothing) {
    const QByteArray before = "[INDEX]\r\nItems=1\r\n01=Birds\r\nSpeed=1\r\n";
    FileWith(before);
    // Slow would turn Speed=1 into 30, so the byte comparison also shows that a blank name does
    // not reach the project speed.
    SaveSequence(seq, QStringLiteral(" \t"), Names({"a.bmp"}), Method::Spin, Speed::Slow);
    RewritePictures(seq, QString(), 0, Names({"a.bmp"}));
    AddSequence(seq, {}, BadName);
    EXPECT_EQ(ReadBytes(seq), before);

    Sequence kept;
    kept.pictures = Names({"shown.bmp"});
    kept.method = Method::Random;
    // When ReadSequence returns false it leaves the result as the caller had it, whereas a
    // successful read replaces the fields.
    EXPECT_FALSE(ReadSequence(seq, QStringLiteral("  "), kept));
    EXPECT_EQ(kept.pictures, Names({"shown.bmp"}));
    EXPECT_EQ(kept.method, Method::Random);
    EXPECT_TRUE(ReadPictures(seq, QStringLiteral(" ")).isEmpty());
}

// Show options are keys of their own, written only when on: with every option off a save writes
// exactly the bytes it always wrote.
TEST_F(SequenceFileTest, ShowOptionsAreWrittenOnlyWhenOn) {
    const QByteArray start = "[INDEX]\r\nItems=1\r\n01=Birds\r\nSpeed=30\r\n[Birds]\r\nEffect=Spin|6|1\r\n";
    const QByteArray today = "[INDEX]\r\nItems=1\r\n01=Birds\r\nSpeed=15\r\n"
                             "[Birds]\r\nItems=2\r\nEffect=Random|6|1\r\n01=a.bmp\r\n02=b.bmp\r\n";
    // Every call begins with the same start bytes, so no case sees the options written by the one
    // before.
    const auto save = [&](const SequenceExtras &extras) {
        FileWith(start);
        SaveSequence(seq, QStringLiteral("Birds"), Names({"a.bmp", "b.bmp"}), Method::Random, Speed::Medium,
                     extras);
        return ReadBytes(seq);
    };
    EXPECT_EQ(save({}), today);
    // Two notes with neither a date nor words, one for each picture.
    EXPECT_EQ(save({{}, {{}, {}}, false}), today) << "empty notes write nothing";

    struct Case {
        const char *what;
        SequenceExtras extras;
        QByteArray bytes;
    };
    // Each option that is on adds one key after Effect, while Screens belongs to the project and
    // goes into INDEX. Notes follow the pictures and carry their position. Words are written in
    // quotes and dates without, and an empty half adds no key, so picture 1 gets no Taken01.
    const Case cases[] = {
        {"shuffled",
         {{PictureOrder::Shuffled, CaptionKind::None, Motion::Still}, {}, false},
         "[INDEX]\r\nItems=1\r\n01=Birds\r\nSpeed=15\r\n"
         "[Birds]\r\nItems=2\r\nEffect=Random|6|1\r\nOrder=Shuffle\r\n01=a.bmp\r\n02=b.bmp\r\n"},
        {"caption and motion",
         {{PictureOrder::Listed, CaptionKind::Date, Motion::PanZoom}, {}, false},
         "[INDEX]\r\nItems=1\r\n01=Birds\r\nSpeed=15\r\n"
         "[Birds]\r\nItems=2\r\nEffect=Random|6|1\r\nCaption=Date\r\nMotion=PanZoom\r\n01=a.bmp\r\n02=b."
         "bmp\r\n"},
        {"notes and each screen",
         {{PictureOrder::Listed, CaptionKind::Words, Motion::Still},
          {{QString(), QStringLiteral("Sea|sky")}, {QStringLiteral("2024-05-03 14:22:10"), QString()}},
          true},
         "[INDEX]\r\nItems=1\r\n01=Birds\r\nSpeed=15\r\nScreens=Each\r\n"
         "[Birds]\r\nItems=2\r\nEffect=Random|6|1\r\nCaption=Words\r\n01=a.bmp\r\n02=b.bmp\r\n"
         "Words01=\"Sea|sky\"\r\nTaken02=2024-05-03 14:22:10\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(save(c.extras), c.bytes);
        Sequence read;
        ASSERT_TRUE(ReadSequence(seq, QStringLiteral("Birds"), read));
        EXPECT_EQ(read.show, c.extras.show);
        EXPECT_EQ(ReadSaverSettings(seq).eachScreen, c.extras.eachScreen);
    }
    // Turning everything off again gives today's bytes, the project option included.
    EXPECT_EQ(save({}), today);
}

TEST_F(SequenceFileTest, OwnWordsAndDatesRoundTripWithTheirPictures) {
    FileWith("[INDEX]\r\nItems=1\r\n01=Birds\r\nSpeed=30\r\n");
    // The texts try what could break a value: "|", non-ASCII letters, quotes of both kinds at the
    // ends, and a line break. The second begins and ends with a single quote, a pair that a plain
    // read would strip.
    const QList<PictureNote> notes = {
        {QStringLiteral("2019-12-31 23:59:59"), QString::fromUtf8("Grüße | aus Köln, 東京 \"quoted\"")},
        {QString(), QStringLiteral("'single' at both ends'")},
        {QString(), QStringLiteral("  two\r\nlines  ")},
    };
    SaveSequence(seq, QStringLiteral("Birds"), Names({"a.bmp", "b.bmp", "c.bmp"}), Method::Spin, Speed::Slow,
                 {{PictureOrder::Listed, CaptionKind::Words, Motion::Still}, notes, false});
    Sequence read;
    ASSERT_TRUE(ReadSequence(seq, QStringLiteral("Birds"), read));
    ASSERT_EQ(read.notes.size(), 3);
    EXPECT_EQ(read.notes[0], notes[0]);
    EXPECT_EQ(read.notes[1], notes[1]);
    // The carriage return and the line feed each become a blank, which makes two between the
    // words.
    EXPECT_EQ(read.notes[2].words, QStringLiteral("two  lines")) << "one line, trimmed";

    // Reordering carries each note with its picture, and notes of positions now gone are removed.
    RewritePictures(seq, QStringLiteral("Birds"), 3, Names({"b.bmp", "a.bmp"}),
                    {read.notes[1], read.notes[0]});
    ASSERT_TRUE(ReadSequence(seq, QStringLiteral("Birds"), read));
    // Notes are passed in the order of the new picture list, so the first note belongs to b.bmp
    // now.
    EXPECT_EQ(read.pictures, Names({"b.bmp", "a.bmp"}));
    EXPECT_EQ(read.notes, (QList<PictureNote>{notes[1], notes[0]}));
    // With a.bmp moved to 02 its date is Taken02, and no Taken01 or Words03 is left. Caption
    // stays, because rewriting the pictures does not touch the show options.
    EXPECT_EQ(Keys(seq, "Birds"),
              Names({"Items", "Effect", "Caption", "01", "02", "Words01", "Taken02", "Words02"}));

    // A gap in the list keeps each note with its own picture.
    FileWith("[INDEX]\r\nItems=1\r\n01=Birds\r\n[Birds]\r\nItems=3\r\n02=b.bmp\r\n03=c.bmp\r\nWords03="
             "\"see\"\r\n");
    ASSERT_TRUE(ReadSequence(seq, QStringLiteral("Birds"), read));
    // Position 01 is absent, so b.bmp from 02 is the first picture read and c.bmp from 03 the
    // second. Words03 must follow the position in the file; looked up by place in the list, c.bmp
    // would ask for Words02 and lose its note.
    EXPECT_EQ(read.notes, (QList<PictureNote>{{}, {QString(), QStringLiteral("see")}}));
}

} // namespace
} // namespace zanto::test
