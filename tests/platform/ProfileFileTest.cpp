// ProfileFile: reading rules, where writes land byte for byte, and saves that fail.
#include "ProfileFile.h"
#include "FileSystem.h"
#include "ReadOnlyFile.h"
#include "TestDoubles.h"
#include "TestSupport.h"
#include "WizError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

namespace zanto {
namespace {

using test::ReadBytes;
using test::ScopedFileFault;
using test::TempFolder;
using test::WriteBytes;

// Stands in for the caller's default, so one column can say both what ReadString returns and
// whether ValueExists is true. No test file may hold this text as a value, or a value that was
// found would count as missing.
const QString Missing = QStringLiteral("<default>");

QString Repeat(char c, int count) {
    return QString(count, QLatin1Char(c));
}

// ---- Reading -------------------------------------------------------------------------------------

struct ReadCase {
    const char *what;
    QByteArray file;
    QString section;
    QString key;
    QString expected; // Missing: the default comes back
};

// GoogleTest finds this by the namespace of its argument, so it has to stay beside ReadCase. It
// makes a failing case show its label instead of a dump of the struct's bytes.
void PrintTo(const ReadCase &c, std::ostream *os) {
    *os << c.what;
}

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

// ReadString and ValueExists are checked against the same file because they must agree on what is
// there. For "k=" the value is empty but present: ReadString gives "" and not the default, and
// ValueExists is true.
TEST_P(ProfileRead, FindsTheValue) {
    const ReadCase &c = GetParam();
    TempFolder folder;
    WriteBytes(folder / "test.ini", c.file);
    const ProfileFile profile(folder / "test.ini");
    EXPECT_EQ(profile.ReadString(c.section, c.key, Missing), c.expected) << c.what;
    EXPECT_EQ(profile.ValueExists(c.section, c.key), c.expected != Missing) << c.what;
}

// One file with values on both sides of the 2047 character limit. The quoted one takes 2050
// characters in the file, yet 2047 of its letters come back. Were the cut made before the quotes
// are removed, the closing quote would be lost, the pair would no longer match and the opening
// quote would stay in the result.
const QByteArray LongValues = "[s]\r\nv2046=" + QByteArray(2046, 'a') + "\r\nv2047=" + QByteArray(2047, 'b') +
                              "\r\nv2048=" + QByteArray(2048, 'c') + "\r\nq2048=\"" + QByteArray(2048, 'd') +
                              "\"\r\n";

// Section and key are what the caller asks for, so they may differ from the file in case and in
// outer blanks. The duplicate rows fix the search order: the section is chosen first and the key
// looked up in it alone, so m=4 under a later [S] is not found although the first [s] has no m.
// Quotes are removed as one matching outer pair, once: ''x'' gives 'x', while 'x" has no matching
// pair and stays whole.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProfileRead,
    ::testing::Values(
        ReadCase{"names ignore case", "[Colours]\r\nBackGround=Blue\r\n", "cOLOURS", "BACKGROUND", "Blue"},
        ReadCase{"non-ASCII names compare exactly", "[s]\r\n\xC3\xA4=1\r\n", "s", "\xC3\x84", Missing},
        ReadCase{"blanks around name and value", "[s]\r\n \t Key \t=\t v a \t\r\n", "s", "Key", "v a"},
        ReadCase{"blanks inside brackets", "[ \tspaced name\t ]\r\nk=1\r\n", "spaced name", "k", "1"},
        ReadCase{"caller names are trimmed", "[s]\r\nk=1\r\n", "  s ", " k  ", "1"},
        ReadCase{"double quotes", "[s]\r\nk=\"x\"\r\n", "s", "k", "x"},
        ReadCase{"single quotes", "[s]\r\nk='x'\r\n", "s", "k", "x"},
        ReadCase{"blanks inside quotes stay", "[s]\r\nk=' x '\r\n", "s", "k", " x "},
        ReadCase{"only the outer pair goes", "[s]\r\nk='\"x\"'\r\n", "s", "k", "\"x\""},
        ReadCase{"unmatched quotes stay", "[s]\r\nk='x\"\r\n", "s", "k", "'x\""},
        ReadCase{"doubled quotes lose one pair", "[s]\r\nk=''x''\r\n", "s", "k", "'x'"},
        ReadCase{"a lone quote stays", "[s]\r\nk=\"\r\n", "s", "k", "\""},
        ReadCase{"names keep their quotes", "[s]\r\n\"q\"=1\r\n", "s", "\"q\"", "1"},
        ReadCase{"quoted name is not the bare name", "[s]\r\n\"q\"=1\r\n", "s", "q", Missing},
        ReadCase{"comment line", "[s]\r\n;k=1\r\n", "s", ";k", Missing},
        ReadCase{"comment line is not its key", "[s]\r\n;k=1\r\n", "s", "k", Missing},
        ReadCase{"indented comment", "[s]\r\n \t;k=1\r\n", "s", "k", Missing},
        ReadCase{"semicolon inside a value", "[s]\r\nk=a ; b\r\n", "s", "k", "a ; b"},
        ReadCase{"hash is ordinary text", "[s]\r\n#k=2\r\n", "s", "#k", "2"},
        ReadCase{"text after the bracket", "[s] tail ] more\r\nk=1\r\n", "s", "k", "1"},
        ReadCase{"lines before the first section", "k=1\r\n[s]\r\n", "", "k", Missing},
        ReadCase{"preamble key is not in the next section", "k=1\r\n[s]\r\n", "s", "k", Missing},
        ReadCase{"header without closing bracket", "[x\r\nk=1\r\n", "x", "k", "1"},
        ReadCase{"closing bracket only is no header", "[s]\r\nx]\r\nk=1\r\n", "s", "k", "1"},
        ReadCase{"closing bracket only makes no section", "[s]\r\nx]\r\nk=1\r\n", "x", "k", Missing},
        ReadCase{"empty section name", "[]\r\nk=1\r\n", "", "k", "1"},
        ReadCase{"line without equals is no key", "[s]\r\nloose\r\n", "s", "loose", Missing},
        ReadCase{"first duplicate key wins", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "1"},
        ReadCase{"first duplicate section wins", "[s]\r\nk=1\r\n[S]\r\nk=3\r\nm=4\r\n", "s", "k", "1"},
        ReadCase{"later duplicate section is not searched", "[s]\r\nk=1\r\n[S]\r\nm=4\r\n", "s", "m",
                 Missing},
        ReadCase{"empty value is a value", "[s]\r\nk=\r\n", "s", "k", ""},
        ReadCase{"equals inside a value", "[s]\r\nk=a=b\r\n", "s", "k", "a=b"},
        ReadCase{"missing section", "[s]\r\nk=1\r\n", "t", "k", Missing},
        ReadCase{"missing key", "[s]\r\nk=1\r\n", "s", "j", Missing},
        ReadCase{"byte order mark", "\xEF\xBB\xBF[s]\r\nk=1\r\n", "s", "k", "1"},
        ReadCase{"LF line ends", "[s]\nk=1\nj=2\n", "s", "j", "2"},
        ReadCase{"last line without line end", "[s]\r\nk=1\r\nj=2", "s", "j", "2"},
        ReadCase{"UTF-8 value", "[s]\r\nk=\xC3\xA9t\xC3\xA9\r\n", "s", "k", QStringLiteral("\u00E9t\u00E9")},
        ReadCase{"2046 characters", LongValues, "s", "v2046", Repeat('a', 2046)},
        ReadCase{"2047 characters", LongValues, "s", "v2047", Repeat('b', 2047)},
        ReadCase{"2048 characters are cut", LongValues, "s", "v2048", Repeat('c', 2047)},
        ReadCase{"quotes go before the cut", LongValues, "s", "q2048", Repeat('d', 2047)}));

struct IntegerCase {
    QByteArray value; // written as the whole value of key "k"; empty array: no key at all
    int expected;     // with default 77
};

// A null array and an empty one both print as "", since constData() of a null QByteArray still
// points at a terminating zero.
void PrintTo(const IntegerCase &c, std::ostream *os) {
    *os << '"' << c.value.constData() << '"';
}

class ProfileInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ProfileInteger, ParsesOrGivesDefault) {
    const IntegerCase &c = GetParam();
    TempFolder folder;
    // isNull() and not isEmpty() makes the choice: a null array leaves the key line out, while an
    // array that is merely empty is written as "k=" with nothing behind it. The two take different
    // paths through the reader and both have to end in the default.
    WriteBytes(folder / "n.ini", c.value.isNull() ? QByteArray("[s]\r\n") : "[s]\r\nk=" + c.value + "\r\n");
    const ProfileFile profile(folder / "n.ini");
    EXPECT_EQ(profile.ReadInteger("s", "k", 77), c.expected) << c.value.constData();
}

// The default 77 is no result of the valid forms, so a 77 means the text was refused as a whole:
// "102abc" is not read as 102. Hexadecimal fills 32 bits and is then taken as signed, so $FFFFFFFF
// is -1, and $100000000 needs a 33rd bit and is refused. Decimal stops at the range of int:
// 2147483648 is one past INT_MAX and gives the default instead of wrapping round. A sign goes with
// decimal digits, not with 0x.
INSTANTIATE_TEST_SUITE_P(
    Forms, ProfileInteger,
    ::testing::Values(IntegerCase{"42", 42}, IntegerCase{"-5", -5}, IntegerCase{"+7", 7},
                      IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31}, IntegerCase{"$1F", 31},
                      IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"102abc", 77}, IntegerCase{"", 77},
                      IntegerCase{QByteArray(), 77}, IntegerCase{"  42\t", 42}, IntegerCase{"' 42 '", 42},
                      IntegerCase{"4 2", 77}, IntegerCase{"-", 77}, IntegerCase{"0x", 77},
                      IntegerCase{"$", 77}, IntegerCase{"-0x1", 77}, IntegerCase{"2147483647", INT_MAX},
                      IntegerCase{"-2147483648", INT_MIN}, IntegerCase{"2147483648", 77},
                      IntegerCase{"$100000000", 77}, IntegerCase{"99999999999999999999999", 77},
                      IntegerCase{"1.5", 77}));

// Each default is the opposite of the expected answer where the file holds a number, so the answer
// must come from the file. "yes" is no number and gives back the default, which is why it is asked
// with both defaults. $10 is 16 and so true.
TEST(ProfileFile, ReadBoolIsAnyNonZeroInteger) {
    TempFolder folder;
    WriteBytes(folder / "b.ini", "[s]\r\nzero=0\r\ntwo=2\r\nhex=$10\r\nword=yes\r\n");
    const ProfileFile profile(folder / "b.ini");
    EXPECT_FALSE(profile.ReadBool("s", "zero", true));
    EXPECT_TRUE(profile.ReadBool("s", "two", false));
    EXPECT_TRUE(profile.ReadBool("s", "hex", false));
    EXPECT_TRUE(profile.ReadBool("s", "word", true));
    EXPECT_FALSE(profile.ReadBool("s", "word", false));
    EXPECT_TRUE(profile.ReadBool("s", "missing", true));
}

// b=4 is left out because it repeats B when case is ignored, and z=5 because it stands in a later
// duplicate of the section. The comment and the line without equals are no keys.
TEST(ProfileFile, ReadSectionListsFoundKeysInFileOrder) {
    TempFolder folder;
    WriteBytes(folder / "r.ini", "[s]\r\nB=1\r\n;c=2\r\nloose\r\na=3\r\nb=4\r\n[S]\r\nz=5\r\n[t]\r\n");
    const ProfileFile profile(folder / "r.ini");
    EXPECT_EQ(profile.ReadSection("S"), QStringList({"B", "a"}));
    // An empty section and a missing one give the same empty list, so SectionExists is what tells
    // them apart.
    EXPECT_EQ(profile.ReadSection("t"), QStringList());
    EXPECT_TRUE(profile.SectionExists("T"));
    EXPECT_FALSE(profile.SectionExists("u"));
    EXPECT_EQ(profile.ReadSection("u"), QStringList());
}

TEST(ProfileFile, MissingOrUnreadableFileGivesDefaults) {
    TempFolder folder;
    test::MakeFolder(folder / "dir.ini");
    // The paths are a file that is absent, a file whose folder is absent, and a folder where a
    // file is expected. Constructing a ProfileFile on them must not throw; reads simply find
    // nothing.
    for (const QString &path : {folder / "none.ini", folder / "no/such/folder.ini", folder / "dir.ini"}) {
        const ProfileFile profile(path);
        EXPECT_EQ(profile.ReadString("s", "k", "d"), "d");
        EXPECT_EQ(profile.ReadInteger("s", "k", 5), 5);
        EXPECT_FALSE(profile.SectionExists("s"));
    }
}

// ---- Writing -------------------------------------------------------------------------------------

struct WriteCase {
    const char *what;
    QByteArray before;
    // Runs on the loaded profile before it is flushed. Some cases also read inside it, to see that
    // memory already shows the change before anything is saved.
    std::function<void(ProfileFile &)> change;
    QByteArray after;
};

void PrintTo(const WriteCase &c, std::ostream *os) {
    *os << c.what;
}

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

// Bytes are compared and not values, since placement, line ends and untouched text are the subject
// here, and a reader would accept many files that differ in them.
TEST_P(ProfileWrite, SavesExactBytes) {
    const WriteCase &c = GetParam();
    TempFolder folder;
    const QString path = folder / "w.ini";
    WriteBytes(path, c.before);
    {
        ProfileFile profile(path);
        c.change(profile);
        profile.Flush();
        // Read while the profile is still alive, so it is Flush and not the close that must have
        // written the file.
        EXPECT_EQ(ReadBytes(path), c.after) << c.what;
    }
    // The profile has been destroyed by now. With the changes already flushed, closing must not
    // save anything different or add the changes a second time.
    EXPECT_EQ(ReadBytes(path), c.after) << c.what << " (after close)";
}

// Opens, flushes and closes without a change. Its case uses a file with no final line end, because
// a rewrite could show itself by adding one.
void Nothing(ProfileFile &) {}

INSTANTIATE_TEST_SUITE_P(
    Placement, ProfileWrite,
    ::testing::Values(
        WriteCase{"a last line ending in a lone return keeps it", "[s]\nk=1\nj=2\r",
                  [](ProfileFile &p) { p.WriteString("s", "k", "3"); }, "[s]\nk=3\nj=2\r\r\n"},
        WriteCase{"a changed key keeps its place and case", "[S]\r\nKey=old\r\nz=1\r\n",
                  [](ProfileFile &p) { p.WriteString("s", "KEY", "new"); }, "[S]\r\nKey=new\r\nz=1\r\n"},
        WriteCase{"a value is written exactly as given", "[s]\r\nk = old\r\n",
                  [](ProfileFile &p) { p.WriteString("s", "k", " 'x' "); }, "[s]\r\nk =  'x' \r\n"},
        WriteCase{"new keys follow the last key line in call order", "[a]\r\nk=1\r\n\r\n;c\r\n[b]\r\nx=1\r\n",
                  [](ProfileFile &p) {
                      // Both keys go below k=1, the last key line, and above the blank line and
                      // the comment. After the first call n=2 is the last key line, so m=3 follows
                      // it, although the second call spells the section in capitals.
                      p.WriteString("a", "n", "2");
                      p.WriteString("A", "m", "3");
                  },
                  "[a]\r\nk=1\r\nn=2\r\nm=3\r\n\r\n;c\r\n[b]\r\nx=1\r\n"},
        WriteCase{"a new key in a section without keys follows its header", "[a]\r\n;c\r\n\r\n[b]\r\n",
                  [](ProfileFile &p) { p.WriteString("a", "k", "1"); }, "[a]\r\nk=1\r\n;c\r\n\r\n[b]\r\n"},
        WriteCase{"a new section goes at the end", "[a]\r\nk=1\r\n\r\n",
                  [](ProfileFile &p) {
                      // The first call has to make [b] at the end of the file; the second must
                      // find that new section in memory and add to it, or the file would get two
                      // [b] headers.
                      p.WriteString("b", "x", "1");
                      p.WriteString("b", "y", "2");
                  },
                  "[a]\r\nk=1\r\n\r\n[b]\r\nx=1\r\ny=2\r\n"},
        WriteCase{"LF files keep LF", "[a]\nk=1\n\n[c]\n",
                  [](ProfileFile &p) {
                      // The line ends already in the file decide those of new lines. n=2 goes into
                      // the existing [a], before its blank line, while the new [b] goes behind [c]
                      // at the end.
                      p.WriteString("a", "n", "2");
                      p.WriteString("b", "x", "1");
                  },
                  "[a]\nk=1\nn=2\n\n[c]\n[b]\nx=1\n"},
        WriteCase{"CRLF file without final line end", "[a]\r\nk=1",
                  [](ProfileFile &p) { p.WriteString("a", "n", "2"); }, "[a]\r\nk=1\r\nn=2\r\n"},
        WriteCase{"LF file without final line end", "[a]\nk=1",
                  [](ProfileFile &p) { p.WriteString("b", "x", "1"); }, "[a]\nk=1\n[b]\nx=1\n"},
        WriteCase{"a header without line end gets its key", "[a]",
                  [](ProfileFile &p) { p.WriteString("a", "k", "1"); }, "[a]\r\nk=1\r\n"},
        WriteCase{"caller names are trimmed when written", "",
                  [](ProfileFile &p) { p.WriteString(" s\t", " k ", "v"); }, "[s]\r\nk=v\r\n"},
        WriteCase{"a line break in a value cannot start a line", "[s]\r\n",
                  [](ProfileFile &p) { p.WriteString("s", "k", "a\r\n[boot]\nx=1"); },
                  "[s]\r\nk=a  [boot] x=1\r\n"},
        WriteCase{"integers are written in decimal", "[s]\r\n",
                  [](ProfileFile &p) { p.WriteInteger("s", "k", -5); }, "[s]\r\nk=-5\r\n"},
        WriteCase{"untouched lines stay byte for byte", "; top\r\npre=1\n[s] tail\r\n  ;c=1\r\nk=1\r\nx]\r\n",
                  [](ProfileFile &p) { p.WriteString("s", "k", "2"); },
                  "; top\r\npre=1\n[s] tail\r\n  ;c=1\r\nk=2\r\nx]\r\n"},
        WriteCase{"byte order mark is kept", "\xEF\xBB\xBF[s]\r\nk=1\r\n",
                  [](ProfileFile &p) { p.WriteString("s", "k", "2"); }, "\xEF\xBB\xBF[s]\r\nk=2\r\n"},
        WriteCase{"a write changes the first duplicate", "[s]\r\nk=1\r\nk=2\r\n[S]\r\nk=3\r\n",
                  [](ProfileFile &p) {
                      // The changed value is the first k of the first section. The new n goes
                      // behind k=2, the last key line of that same section, and not into the later
                      // [S].
                      p.WriteString("s", "k", "9");
                      p.WriteString("s", "n", "1");
                  },
                  "[s]\r\nk=9\r\nk=2\r\nn=1\r\n[S]\r\nk=3\r\n"},
        WriteCase{"deleting the last key leaves the header", "[s]\r\nk=1\r\n[t]\r\nx=1\r\n",
                  [](ProfileFile &p) { p.DeleteKey("S", "K"); }, "[s]\r\n[t]\r\nx=1\r\n"},
        WriteCase{"a new key follows the last key left", "[s]\r\na=1\r\n;c\r\nb=2\r\n",
                  [](ProfileFile &p) {
                      // With b gone, a=1 is the last key line, so d=1 lands above the comment and
                      // not where b stood. A remembered position of the deleted line would give
                      // the wrong order.
                      p.DeleteKey("s", "b");
                      p.WriteString("s", "d", "1");
                  },
                  "[s]\r\na=1\r\nd=1\r\n;c\r\n"},
        WriteCase{"deleting a duplicate uncovers the next", "[s]\r\nk=1\r\nk=2\r\nk=3\r\n",
                  [](ProfileFile &p) {
                      // A delete takes one line, the first match, and the lookup must then move on
                      // to the next duplicate: 2 after the first call, 3 after the second.
                      p.DeleteKey("s", "k");
                      EXPECT_EQ(p.ReadString("s", "k", ""), "2");
                      p.DeleteKey("s", "k");
                      EXPECT_EQ(p.ReadString("s", "k", ""), "3");
                  },
                  "[s]\r\nk=3\r\n"},
        WriteCase{"an erased section keeps its comments",
                  "[a]\r\nk=1\r\n[s]\r\n;note\r\nk=1\r\n\r\nloose\r\nj=2\r\n[t]\r\nx=1\r\n",
                  [](ProfileFile &p) {
                      // The header and the key lines go; the comment, the blank line and the loose
                      // line stay in place. They then stand below [a], which is harmless to
                      // lookups as none of them is a key.
                      p.EraseSection("S");
                      EXPECT_FALSE(p.SectionExists("s"));
                      EXPECT_EQ(p.ReadString("s", "k", "d"), "d");
                  },
                  "[a]\r\nk=1\r\n;note\r\n\r\nloose\r\n[t]\r\nx=1\r\n"},
        WriteCase{"erasing a duplicate section uncovers the next", "[s]\r\nk=1\r\n[s]\r\nk=2\r\n",
                  [](ProfileFile &p) {
                      // After the erase the second [s] is the one that names resolve to, for
                      // reading and for writing alike, so n=3 is placed behind its k=2.
                      p.EraseSection("s");
                      EXPECT_EQ(p.ReadString("s", "k", ""), "2");
                      p.WriteString("s", "n", "3");
                  },
                  "[s]\r\nk=2\r\nn=3\r\n"},
        WriteCase{"writing an erased section makes it anew", "[s]\r\nk=1\r\n;c\r\n[t]\r\n",
                  [](ProfileFile &p) {
                      // The erased section leaves no place to return to: the new [s] is added at
                      // the end, behind [t], while the old comment stays where it was and is now
                      // ahead of all sections.
                      p.EraseSection("s");
                      p.WriteString("s", "k", "2");
                  },
                  ";c\r\n[t]\r\n[s]\r\nk=2\r\n"},
        WriteCase{"deleting what is missing changes nothing", "[s]\r\nk=1",
                  [](ProfileFile &p) {
                      // None of these may mark the profile as changed. The last line has no line
                      // end, and a write that adds a key to such a file supplies one, so the
                      // unchanged bytes speak against a rewrite.
                      p.DeleteKey("s", "j");
                      p.DeleteKey("t", "k");
                      p.EraseSection("t");
                  },
                  "[s]\r\nk=1"},
        WriteCase{"nothing written: the file is not rewritten", "[s]\nk=1", Nothing, "[s]\nk=1"}));

TEST(ProfileFile, WritingCreatesAMissingFileWithCrlf) {
    TempFolder folder;
    const QString path = folder / "new.ini";
    {
        ProfileFile profile(path);
        // The spelling of the first write is what reaches the file, though lookups ignore case.
        // With no earlier lines to copy the line ends from, a new file gets CRLF.
        profile.WriteString("Sect", "Key", "v");
        EXPECT_EQ(profile.ReadString("sect", "key", ""), "v");
        EXPECT_FALSE(QFile::exists(path)); // kept in memory until saved
    }
    EXPECT_EQ(ReadBytes(path), "[Sect]\r\nKey=v\r\n");
}

TEST(ProfileFile, ManyDeletesAndWritesKeepOrderAndIndexes) {
    TempFolder folder;
    const QString path = folder / "many.ini";
    QByteArray expected = "[s]\r\n";
    {
        ProfileFile profile(path);
        // Writes k0 to k299, then deletes the 200 keys whose number is not a multiple of 3, under
        // a capital K so that lookups ignoring case are exercised as well. 100 keys are left, and
        // n0 to n4 make 105.
        for (int i = 0; i < 300; ++i)
            profile.WriteInteger("s", QString("k%1").arg(i), i);
        for (int i = 0; i < 300; ++i)
            if (i % 3 != 0)
                profile.DeleteKey("s", QString("K%1").arg(i));
        for (int i = 0; i < 5; ++i)
            profile.WriteInteger("s", QString("n%1").arg(i), -i);
        profile.WriteString("s", "k3", "three");
        // k297 is the survivor with the most deleted lines before it, 198 in all, so an index that
        // was not moved along with its line would most likely show here.
        EXPECT_EQ(profile.ReadInteger("s", "k297", 0), 297);
        EXPECT_FALSE(profile.ValueExists("s", "k298"));
        EXPECT_EQ(profile.ReadSection("s").size(), 105);
    }
    // Rebuilds the file from the rules alone: survivors in their first order, k3 changed in its
    // old place, and the n keys behind the last k. n0 is written as 0, the others as -1 to -4.
    for (int i = 0; i < 300; i += 3)
        expected += i == 3 ? QByteArray("k3=three\r\n")
                           : "k" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    for (int i = 0; i < 5; ++i)
        expected += "n" + QByteArray::number(i) + "=" + QByteArray::number(-i) + "\r\n";
    EXPECT_EQ(ReadBytes(path), expected);
}

// ---- Failures ------------------------------------------------------------------------------------

void ExpectWriteRefused(const std::function<void()> &write, const QString &path) {
    // Catches WizError alone, so an error of another type leaves the helper and fails the test.
    // The text is compared whole, which ties the message to the path the caller gave.
    try {
        write();
        ADD_FAILURE() << "no error for " << path.toStdString();
    } catch (const WizError &error) {
        EXPECT_EQ(error.Text(), "Unable to write to " + path);
    }
}

TEST(ProfileFile, MissingFolderRefusesTheWrite) {
    TempFolder folder;
    const QString path = folder / "gone/x.ini";
    {
        ProfileFile profile(path);
        ExpectWriteRefused([&] { profile.WriteString("s", "k", "v"); }, path);
        // A refused write must leave nothing in memory. If the value were kept, the Flush below
        // would have something to save and would throw.
        EXPECT_FALSE(profile.ValueExists("s", "k"));
        profile.DeleteKey("s", "k"); // never reports
        profile.Flush();             // nothing to save
    }
    EXPECT_FALSE(QDir(folder / "gone").exists());
}

// WriteString, WriteInteger and EraseSection report at the call itself, before changing anything,
// so k still reads as 1 after all of them.
TEST(ProfileFile, ReadOnlyFileRefusesWritesAndStaysUntouched) {
    TempFolder folder;
    const QString path = folder / "ro.ini";
    WriteBytes(path, "[s]\r\nk=1\r\n");
    test::SetReadOnly(path, true);
    {
        ProfileFile profile(path);
        ExpectWriteRefused([&] { profile.WriteString("s", "k", "2"); }, path);
        ExpectWriteRefused([&] { profile.WriteInteger("s", "n", 2); }, path);
        ExpectWriteRefused([&] { profile.EraseSection("s"); }, path);
        EXPECT_EQ(profile.ReadString("s", "k", ""), "1");
        profile.DeleteKey("s", "k"); // kept in memory, no report
        // The delete above left an unsaved change, so this Flush has something to write and must
        // report that it cannot. The close that follows must stay silent and leave the file alone.
        ExpectWriteRefused([&] { profile.Flush(); }, path);
    }
    EXPECT_EQ(ReadBytes(path), "[s]\r\nk=1\r\n");
    // The save must not get its way by lifting the read-only state.
    EXPECT_TRUE(IsReadOnly(path));
}

TEST(ProfileFile, RefusedWriteKeepsEarlierWritesForTheClose) {
    TempFolder folder;
    const QString path = folder / "f.ini";
    bool refuse = false;
    // The lambda refers to the flag instead of copying it, so the test can switch the refusal on
    // and off while the fault stays in place. It matches this one path, and other files stay
    // writable.
    ScopedFileFault fault(
        [&](FileOp op, const QString &p) { return refuse && op == FileOp::WriteFile && p == path; });
    {
        ProfileFile profile(path);
        profile.WriteString("s", "a", "1");
        refuse = true;
        ExpectWriteRefused([&] { profile.WriteString("s", "b", "2"); }, path);
        // Switched off before the profile is destroyed, so that closing can save. a was accepted
        // earlier and must reach the file; b was refused and must not turn up there.
        refuse = false;
    }
    EXPECT_EQ(ReadBytes(path), "[s]\r\na=1\r\n");
}

TEST(ProfileFile, FailedFlushLeavesTheOldFileAndCanBeRetried) {
    TempFolder folder;
    const QString path = folder / "f.ini";
    WriteBytes(path, "[s]\r\nk=old\r\n");
    // Refuses each of the two steps of a save in turn. The change is made before the fault begins,
    // because WriteString would itself be refused while FileOp::WriteFile fails.
    for (const FileOp failing : {FileOp::WriteFile, FileOp::Rename}) {
        ProfileFile profile(path);
        profile.WriteString("s", "k", "new");
        {
            // A refused rename is a crash after the temporary file was written.
            ScopedFileFault fault([&](FileOp op, const QString &) { return op == failing; });
            ExpectWriteRefused([&] { profile.Flush(); }, path);
            EXPECT_EQ(ReadBytes(path), "[s]\r\nk=old\r\n");
            // Hidden files are listed too, so a temporary file left behind under a dotted name
            // would be seen.
            EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.ini"});
        }
        // The fault has ended and no new write is made, so this succeeds just if the failed Flush
        // kept the change as unsaved.
        profile.Flush();
        EXPECT_EQ(ReadBytes(path), "[s]\r\nk=new\r\n");
        // Puts the old content back for the next round. The profile is destroyed after this line,
        // so a close that saved again without need would overwrite it, and the next round would
        // find "new" where it expects "old".
        WriteBytes(path, "[s]\r\nk=old\r\n");
    }
}

TEST(ProfileFile, CloseSwallowsAFailedSave) {
    TempFolder folder;
    const QString path = folder / "f.ini";
    WriteBytes(path, "[s]\r\nk=old\r\n");
    // Refuses the rename and not the write: with FileOp::WriteFile refused, WriteString would
    // throw by itself and the close would not be what is tested.
    ScopedFileFault fault([](FileOp op, const QString &) { return op == FileOp::Rename; });
    // The profile is local to the guarded block, so its destructor, where the save fails, runs
    // inside the check too.
    EXPECT_NO_THROW({
        ProfileFile profile(path);
        profile.WriteString("s", "k", "new");
    });
    EXPECT_EQ(ReadBytes(path), "[s]\r\nk=old\r\n");
}

TEST(ProfileFile, SaveKeepsPermissions) {
    TempFolder folder;
    const QString real = folder / "real.ini";
    WriteBytes(real, "[s]\nk=1\n");
    // Owner and User bits are both named because Qt reports both for a file owned by the caller;
    // with one set missing the comparison below would fail. The save replaces the file by a
    // rename, so the mode has to be carried over to the new file.
    const auto perms =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(real, perms));
    {
        ProfileFile profile(real);
        profile.WriteString("s", "k", "2");
    }
    EXPECT_EQ(ReadBytes(real), "[s]\nk=2\n");
    EXPECT_EQ(QFile::permissions(real), perms);
}

// A file that is a link, to a file elsewhere or to nothing, is read through but never written
// through: the write is refused and the link and its target stay as they were.
TEST(ProfileFile, LinkIsReadButNeverWrittenThrough) {
    TempFolder folder;
    TempFolder elsewhere;
    const QString target = elsewhere / "bashrc";
    WriteBytes(target, "[s]\nk=1\n");
    for (const QString &pointsAt : {target, elsewhere / "none.ini"}) {
        SCOPED_TRACE(pointsAt.toStdString());
        const QString link = folder / "link.ini";
        // Removes the link of the previous round and not its target. QFile::link does not replace
        // an existing name, so without this the second round would stop at the ASSERT.
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(pointsAt, link));
        {
            ProfileFile profile(link);
            EXPECT_EQ(profile.ReadString("s", "k", "d"), pointsAt == target ? "1" : "d");
            ExpectWriteRefused([&] { profile.WriteString("s", "k", "2"); }, link);
            // A section that does not exist yet takes another path, adding at the end, and must be
            // refused just the same.
            ExpectWriteRefused([&] { profile.WriteString("new", "k", "2"); }, link);
        }
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(ReadBytes(target), "[s]\nk=1\n");
        EXPECT_FALSE(QFile::exists(elsewhere / "none.ini"));
        // The function is also called directly, since it must refuse a link by itself and not rely
        // on its caller. It reports by its result and does not throw.
        EXPECT_FALSE(WriteFileAtomically(link, "[x]\r\n"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

// Pipes, devices and endless or oversized files read as missing, at once, and are never saved over.
TEST(ProfileFile, WhatIsNoRegularFileReadsAsMissingAndIsNotReplaced) {
    TempFolder folder;
    const QString pipe = folder / "pipe.ini";
    // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody does
    // here, so a plain open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString zero = folder / "zero.ini";
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString big = folder / "big.ini";
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[s]\nk=1\n");
        // One byte over the limit. The file begins with a valid [s] and k=1, so getting the
        // default below shows that an oversized file is dropped whole and not read up to the
        // limit.
        ASSERT_TRUE(file.resize(ProfileFileLimit + 1)); // a hole: no disk space used
    }
    for (const QString &path : {pipe, zero, big, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        ProfileFile profile(path);
        EXPECT_EQ(profile.ReadString("s", "k", "d"), "d");
        EXPECT_FALSE(profile.SectionExists("s"));
        ExpectWriteRefused([&] { profile.WriteString("s", "k", "2"); }, path);
    }
    // Replacing by rename would turn the pipe or the link into a regular file, so the kind of each
    // entry is checked and not just its content.
    EXPECT_EQ(QFileInfo(pipe).isFile(), false);
    EXPECT_TRUE(QFileInfo(zero).isSymLink());
    EXPECT_EQ(QFileInfo(big).size(), ProfileFileLimit + 1);
}

TEST(ReadOnlyFile, OnlyRegularFilesWithinTheLimitAreRead) {
    TempFolder folder;
    const QString plain = folder / "plain.txt";
    WriteBytes(plain, "12345");
    const QString pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The limit is inclusive: 5 bytes pass a limit of 5. With a limit of 4 the result is nullopt
    // and not the first 4 bytes, so a caller cannot mistake a part for the whole.
    EXPECT_EQ(ReadRegularFile(plain, 5), std::optional<QByteArray>("12345"));
    EXPECT_EQ(ReadRegularFile(plain, 4), std::nullopt);
    EXPECT_EQ(ReadRegularFile(pipe, 100), std::nullopt);
    EXPECT_EQ(ReadRegularFile(folder.Path(), 100), std::nullopt);
    EXPECT_EQ(ReadRegularFile(QStringLiteral("/dev/zero"), 100), std::nullopt);
    EXPECT_TRUE(RegularFileExists(plain));
    EXPECT_FALSE(RegularFileExists(pipe));
    EXPECT_FALSE(RegularFileExists(folder.Path()));
}

TEST(ReadOnlyFile, OpenInsideRefusesLinksThatLeaveTheFolder) {
    TempFolder folder;
    TempFolder elsewhere;
    WriteBytes(folder / "in.bmp", "in");
    WriteBytes(elsewhere / "out.bmp", "out");
    ASSERT_TRUE(QFile::link(folder / "in.bmp", folder / "near.bmp"));
    ASSERT_TRUE(QFile::link(elsewhere / "out.bmp", folder / "far.bmp"));
    // A link given relative to its own folder: up one level and down into the other temporary
    // folder. Adding "x" to a path that ends in a separator names an entry inside it, so
    // dir().dirName() yields the folder's own name.
    ASSERT_TRUE(QFile::link(QStringLiteral("../") + QFileInfo(elsewhere.Path() + "x").dir().dirName() +
                                QStringLiteral("/out.bmp"),
                            folder / "up.bmp"));
    const QString real = RealFolderPath(folder.Path());
    ASSERT_FALSE(real.isEmpty());
    EXPECT_TRUE(real.endsWith(QLatin1Char('/')));
    EXPECT_EQ(ReadOnlyFile::OpenInside(real, "in.bmp").ReadAll(10), std::optional<QByteArray>("in"));
    // A link as such is no reason to refuse; what counts is where it ends, and this one stays
    // inside.
    EXPECT_EQ(ReadOnlyFile::OpenInside(real, "near.bmp").ReadAll(10), std::optional<QByteArray>("in"));
    // Two links that lead out, one absolute and one relative, then a name that climbs out by
    // itself, an empty name and a name that does not exist. All must give a file that is not open.
    for (const char *name : {"far.bmp", "up.bmp", "../x", "", "none.bmp"})
        EXPECT_FALSE(ReadOnlyFile::OpenInside(real, name).IsOpen()) << name;
    EXPECT_TRUE(RealFolderPath(folder / "in.bmp").isEmpty());
    EXPECT_TRUE(LiesInside(real + "a/b", real));
    // Without its separator the root becomes a mere beginning of text: for /tmp/ab/ this asks
    // about /tmp/abx/b, a neighbour with the same start. The separator at the end of the root is
    // what keeps the two apart.
    EXPECT_FALSE(LiesInside(real.chopped(1) + "x/b", real));
}

} // namespace
} // namespace zanto
