// Registering the installed engine in the xscreensaver daemon's settings file: the entry added once,
// the daemon's choice pointing at it, every other byte kept, and files it cannot read left alone.
#include "XScreenSaverSettings.h"

#include "../scripts/XScreenSaverCases.h"
#include "SaverHosts.h"

#include "FileSystem.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace zanto::test {
namespace {

// The quotes are put by hand, since DaemonCommandFor leaves so plain a path bare. The cases that
// use this constant therefore exercise a quoted command, while the SaverHosts tests register the
// same path without quotes.
const QByteArray Command = "'/home/u/.local/share/ZANTOWiz/Windows/ZANTO.SCR' --root";
// The saver's line as the file holds it, without the marks that end it.
QByteArray EntryText(QByteArray command) {
    // A backslash is doubled because the settings file uses it for its own marks: a\b is stored as
    // a\\b. The command is taken by value, as replace changes the array in place. Callers add the
    // mark that ends the entry themselves.
    return "  \"ZANTO Wizard saver\"\t" + command.replace("\\", "\\\\") + "\t";
}
// Built at start-up from Command and used in turn by EditCases. Within one source file such
// constants are initialised from top to bottom, so the three must keep this order.
const QByteArray Entry = EntryText(Command);

// As xscreensaver-settings writes it: tabs, a disabled entry, visuals, a label, an entry continued
// over two lines, and a blank line that ends the list.
const QByteArray Written = "# XScreenSaver Preferences File\n"
                           "timeout:\t0:10:00\n"
                           "mode:\t\trandom\n"
                           "selected:\t-1\n"
                           "\n"
                           "programs:\t\t\t\t\t\t\t\t      \\\n"
                           "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                           "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
                           "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
                           "- GL: \"Long one\"\txanalogtv --root --cols 80\t\t      \\\n"
                           "\t\t\t\t  --rows 25\t\t\t\t    \\n\\\n"
                           "    \\n\\\n"
                           "\t\t\t\tdeco --root\t\t\t\t    \\n\\\n"
                           "\n"
                           "\n"
                           "pointerHysteresis:  10\n";

struct EditCase {
    const char *what;
    QByteArray before;
    QByteArray after;
};

// The whole file after registering: only the marked lines differ from before.
const EditCase EditCases[] = {
    {"a list written by the settings program: added last, counted over disabled and continued entries",
     Written,
     "# XScreenSaver Preferences File\n"
     "timeout:\t0:10:00\n"
     "mode:\t\tone\n"
     "selected:\t5\n"
     "\n"
     "programs:\t\t\t\t\t\t\t\t      \\\n"
     "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
     "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
     "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
     "- GL: \"Long one\"\txanalogtv --root --cols 80\t\t      \\\n"
     "\t\t\t\t  --rows 25\t\t\t\t    \\n\\\n"
     "    \\n\\\n"
     "\t\t\t\tdeco --root\t\t\t\t    \\n\\\n" +
         Entry + "\\n\\\n" +
         "\n"
         "\n"
         "pointerHysteresis:  10\n"},
    {"already there, disabled and relabelled by the user: nothing added, chosen where it is",
     "mode: random\nselected: 0\nprograms: \\\n  maze --root \\n\\\n- \"Mine\"  "
     "'/home/u/.local/share/ZANTOWiz/Windows/ZANTO.SCR'   --root \\n\\\n  deco --root \\n\\\n\n",
     "mode: one\nselected: 1\nprograms: \\\n  maze --root \\n\\\n- \"Mine\"  "
     "'/home/u/.local/share/ZANTOWiz/Windows/ZANTO.SCR'   --root \\n\\\n  deco --root \\n\\\n\n"},
    {"rewrapped by the settings program between its words: still found, nothing to change",
     "mode: one\nselected: 0\nprograms: \\\n  \"ZANTO Wizard saver\" "
     "\t'/home/u/.local/share/ZANTOWiz/Windows/ZANTO.SCR'"
     "\t\t      \\\n\t\t\t\t  --root\t\t    \\n\\\n\n",
     "mode: one\nselected: 0\nprograms: \\\n  \"ZANTO Wizard saver\" "
     "\t'/home/u/.local/share/ZANTOWiz/Windows/ZANTO.SCR'"
     "\t\t      \\\n\t\t\t\t  --root\t\t    \\n\\\n\n"},
    {"a last entry not ended by a line break: the new line starts with one",
     "programs: \\\n  maze --root \\\n\nmode: blank\nselected: 7\n",
     "programs: \\\n  maze --root \\\n\\n" + Entry + "\\n\\\n\nmode: one\nselected: 1\n"},
    {"the list ended by an entry: the new entry goes after it",
     "programs: \\\n  maze --root \\n\\\n  deco --root\nmode: one\nselected: 0\n",
     "programs: \\\n  maze --root \\n\\\n  deco --root\\n\\\n" + Entry + "\\n\nmode: one\nselected: 2\n"},
    {"the list ended by an entry wrapped over two lines: the new entry goes after the whole entry",
     "mode: one\nselected: 1\nprograms: \\\n  maze --root \\n\\\n"
     "- GL: \"Long one\"\txanalogtv --root --cols 80\t\t      \\\n\t\t\t\t  --rows 25\n",
     "mode: one\nselected: 2\nprograms: \\\n  maze --root \\n\\\n"
     "- GL: \"Long one\"\txanalogtv --root --cols 80\t\t      \\\n\t\t\t\t  --rows 25\\n\\\n" +
         Entry + "\\n\n"},
    {"Windows line ends throughout: the list stays on its line, the carriage returns stay",
     "# XScreenSaver Preferences File\r\nmode: random\r\nselected: 1\r\nprograms: maze --root\\n  deco "
     "--root\r\n",
     "# XScreenSaver Preferences File\r\nmode: one\r\nselected: 2\r\nprograms: maze --root\\n  deco "
     "--root\\n" +
         Entry + "\\n\r\n"},
    {"a name given twice in other letters: the last one is the daemon's and gets the value",
     "mode: one\nselected: 0\nprograms: maze --root\nMODE: blank\nSelected: 3\nmode : random\n",
     "mode: one\nselected: 0\nprograms: maze --root\\n\\\n" + Entry +
         "\\n\nMODE: one\nSelected: 1\nmode : random\n"},
    {"the whole list on one line: that line goes on to the new one",
     "programs: maze --root\nmode: random\nselected: 0\n",
     "programs: maze --root\\n\\\n" + Entry + "\\n\nmode: one\nselected: 1\n"},
    {"no list, no mode, no choice, no final line end: all three added at the end", "# mine\ntimeout: 0:05:00",
     "# mine\ntimeout: 0:05:00\nprograms:\t\\\n" + Entry + "\\n\\\n\nmode:\t\tone\nselected:\t0\n"},
    {"a comment ending in a backslash swallows the list after it, as the daemon reads it: a new list",
     "# my list \\\nprograms: \\\n  maze --root \\n\\\n\nmode: one\nselected: 0\n",
     "# my list \\\nprograms: \\\n  maze --root \\n\\\n\nmode: one\nselected: 0\nprograms:\t\\\n" + Entry +
         "\\n\\\n\n"},
    {"so does a comment ending in two backslashes, and a value ending so that is not of interest",
     "! x \\\\\nmode: random\ntextLiteral: a\\\\\nselected: 3\nfade: True\n",
     "! x \\\\\nmode: random\ntextLiteral: a\\\\\nselected: 3\nfade: True\nprograms:\t\\\n" + Entry +
         "\\n\\\n\nmode:\t\tone\nselected:\t0\n"},
    {"Windows line ends outside the three settings stay",
     "# mine\r\nfade: True\r\nmode: one\nselected: 0\nprograms: maze --root\n",
     "# mine\r\nfade: True\r\nmode: one\nselected: 1\nprograms: maze --root\\n\\\n" + Entry + "\\n\n"},
};

TEST(XScreenSaverSettings, RegisteringChangesOnlyTheListTheModeAndTheChoiceAndIsDoneOnce) {
    for (const EditCase &row : EditCases) {
        SCOPED_TRACE(row.what);
        const std::optional<QByteArray> once = WithSaverSelected(row.before, Command);
        // The value is dereferenced below, so a refusal has to stop here. ASSERT leaves the whole
        // test, which means the rows after a refused one are not run.
        ASSERT_TRUE(once.has_value());
        EXPECT_EQ(once->toStdString(), row.after.toStdString());
        // The second run starts from the real output of the first, so it also shows that the entry
        // just written is recognised when read back. A search that missed it would append a second
        // entry and raise the choice.
        const std::optional<QByteArray> twice = WithSaverSelected(*once, Command);
        ASSERT_TRUE(twice.has_value());
        EXPECT_EQ(twice->toStdString(), row.after.toStdString()) << "installing again adds nothing";
    }
}

TEST(XScreenSaverSettings, ReadsEachFileAsTheDaemonDoes) {
    for (const DaemonCase &row : DaemonCases())
        EXPECT_EQ(DaemonActivationOf(row.settings), row.activation) << row.name;
    // The expected value has three forms: a command that runs, Other for a choice that is not one
    // fixed saver, and nullopt for a file that cannot be read with certainty. A list of one entry
    // has only number 0, so a choice of 1 is past its end. In the disabled entry the dash, visual
    // and label fall away and blanks between words shrink to one, but the three blanks inside the
    // quotes stay. In the row of odd names, taking "XScreenSaver.mode" or "*selected" for a
    // setting would change the outcome.
    const struct {
        const char *what;
        QByteArray text;
        std::optional<DaemonActivation> activation;
    } rows[] = {
        {"no mode: the defaults' random choice", "selected: 0\nprograms: maze --root\n",
         DaemonActivation{DaemonActivation::Kind::Other, {}}},
        {"a choice past the end of the list: a saver at random",
         "mode: one\nselected: 1\nprograms: maze --root\n",
         DaemonActivation{DaemonActivation::Kind::Other, {}}},
        {"a disabled entry with a visual and a label, chosen all the same",
         "mode: One \t\nselected: 0\nprograms: -  GL: \"Maze\"  maze   --root  'a   b'\n",
         Runs("maze --root 'a   b'")},
        {"names without a colon of their own, comments and other lines passed over",
         "# mode: blank\nXScreenSaver.mode: blank\n*selected: 1\nnot a setting\n  mode:one\nselected:0\n"
         "programs: maze --root\n",
         Runs("maze --root")},
        {"a choice that is no plain number", "mode: one\nselected: 1abc\nprograms: maze --root\n",
         std::nullopt},
        {"an entry of control characters", "mode: one\nselected: 0\nprograms: maze\v--root\n", std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(DaemonActivationOf(row.text), row.activation) << row.what;
}

TEST(XScreenSaverSettings, EachFileIsMadeToRunTheSaverAndASecondInstallChangesNothing) {
    // The same activation is expected whatever the file held before: mode, choice and list must
    // together lead the daemon to this command.
    const DaemonActivation saver{DaemonActivation::Kind::Runs, Command};
    for (const DaemonCase &row : DaemonCases()) {
        SCOPED_TRACE(row.name);
        const std::optional<QByteArray> once = WithSaverSelected(row.settings, Command);
        ASSERT_TRUE(once.has_value());
        // The result is judged by the reader tested above and not by its text, so a writer that
        // changed its layout would still pass as long as the daemon's choice comes out right.
        EXPECT_EQ(DaemonActivationOf(*once), saver) << once->toStdString();
        // Two optionals are equal when both are empty or both hold the same bytes; the ASSERT
        // above rules out the first.
        EXPECT_EQ(WithSaverSelected(*once, Command), once);
    }
    // The saver listed twice, the second chosen: it stays chosen.
    const QByteArray twice = "mode: one\nselected: 2\nprograms: \\\n" + Entry +
                             "\\n\\\n  maze --root \\n\\\n" + Entry + "\\n\\\n\n";
    // The saver is entry 0 and entry 2, with maze as 1 between them. A search that settled for the
    // first match would turn the choice from 2 into 0.
    EXPECT_EQ(WithSaverSelected(twice, Command), twice);
}

TEST(XScreenSaverSettings, AFileThatCannotBeReadWithCertaintyIsRefused) {
    // Each text leaves open what the daemon would make of it, so the answer is nullopt and no
    // guess. The NUL row needs its explicit length, as a plain literal would end at the NUL: 18 is
    // the 17 bytes of the first line with its line break, plus the NUL.
    const struct {
        const char *what;
        QByteArray text;
    } rows[] = {
        {"a value continued past the end", "programs: \\\n  maze --root \\n\\"},
        {"a NUL byte", QByteArray("timeout: 0:10:00\n\0\n", 18)},
        {"an escape in the name of the mode", "mo\\de: blank\n"},
        {"a control character before the name", "\vmode: blank\n"},
        {"a carriage return before the colon", "mode\r: blank\n"},
        {"the name of the list over two lines", "pro\\\ngrams: maze --root\n"},
    };
    for (const auto &row : rows)
        EXPECT_FALSE(WithSaverSelected(row.text, Command).has_value()) << row.what;
}

// What /bin/sh makes of `command`: its words, each followed by "|".
QString ShellWords(const QByteArray &command) {
    QProcess shell;
    // The command goes through -c, so the shell itself undoes the quoting. printf repeats its
    // format for as many arguments as it gets, so a 'b c' comes back as "a|b c|", which makes a
    // split word visible.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("printf '%s|' ") + QString::fromUtf8(command)});
    // If the shell does not start or finish in time, the missing output shows up as a failed
    // comparison in the caller.
    shell.waitForFinished();
    return QString::fromUtf8(shell.readAllStandardOutput());
}

TEST(XScreenSaverSettings, AnyEnginePathReachesTheShellAsOneWordAndSurvivesTheFile) {
    // The paths cover a blank, a single quote, characters the shell would expand or run, a
    // backslash with double quotes, and a letter outside ASCII. They reach a real shell, so a new
    // path should do no harm even if its quoting fails.
    for (const QString &path :
         {QStringLiteral("/home/u/Windows/ZANTO.SCR"), QStringLiteral("/home/my saver/ZANTO.SCR"),
          QStringLiteral("/home/it's/ZANTO.SCR"), QStringLiteral("/home/$HOME;rm -rf x`id`/ZANTO.SCR"),
          QStringLiteral("/home/back\\slash \"q\"/ZANTO.SCR"), QStringLiteral("/home/\u00fcber/ZANTO.SCR")}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray command = DaemonCommandFor(path);
        // Exactly two words must come out, the path unchanged and the option. An expanded $HOME or
        // a break at a blank would give other text.
        EXPECT_EQ(ShellWords(command), path + QStringLiteral("|--root|"));
        // Written into a list and read back, the entry is found again as that command.
        const std::optional<QByteArray> once =
            WithSaverSelected("programs: \\\n  maze --root \\n\\\n\n", command);
        ASSERT_TRUE(once.has_value());
        // For the path with a backslash this also checks the escaping both ways: the file holds it
        // doubled, and unless that is undone on reading, the entry would not match and a second
        // one would be added.
        EXPECT_EQ(WithSaverSelected(*once, command), once);
    }
    // A plain path stands unquoted, so the daemon's settings tool finds the program.
    EXPECT_EQ(DaemonCommandFor(QStringLiteral("/home/u-1/a_b+c,d:e@f%g/ZANTO.SCR")),
              "/home/u-1/a_b+c,d:e@f%g/ZANTO.SCR --root");
    // The first character is enough here, since the loop above has already checked what the shell
    // makes of this same path.
    EXPECT_EQ(DaemonCommandFor(QStringLiteral("/home/\u00fcber/ZANTO.SCR")).left(1), "'");
    // An empty command means that the path cannot be put into the list at all.
    // RegisterWithSaverHosts answers NotRegistered for such a path, as tested further down.
    EXPECT_TRUE(DaemonCommandFor(QStringLiteral("/home/line\nbreak/ZANTO.SCR")).isEmpty());
    EXPECT_TRUE(DaemonCommandFor(QStringLiteral("/home/tab\there/ZANTO.SCR")).isEmpty());
}

TEST(XScreenSaverSettings, AnEntryBrokenInsideItsQuotesIsNotTakenForTheSaver) {
    // The settings program wraps long lines at any blank, also one inside the quoted path; joined
    // again the path holds the wrap's blanks, so that entry no longer starts the engine.
    const QByteArray command = DaemonCommandFor(QStringLiteral("/home/my saver/ZANTO.SCR"));
    QByteArray broken = EntryText(command);
    // The wrap is put in after the escaping, so its backslash stays single and continues the line.
    // Joined again, the one blank of the path has become a run of tabs and blanks.
    broken.replace("my saver", "my\t\t      \\\n\t\t\t\t  saver");
    const std::optional<QByteArray> registered =
        WithSaverSelected("mode: one\nselected: 0\nprograms: \\\n" + broken + "\\n\\\n\n", command);
    ASSERT_TRUE(registered.has_value());
    // The broken entry keeps its place as number 0 and the new one follows as 1. A choice still at
    // 0 would mean that the broken entry had been accepted.
    EXPECT_TRUE(registered->startsWith("mode: one\nselected: 1\n")) << registered->toStdString();
    EXPECT_TRUE(registered->contains(EntryText(command))) << registered->toStdString();
}

class SaverHostsTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared: the file path needs the folder and the
    // hosts need the file path. GoogleTest makes a new fixture object for each test, so none sees
    // the files of another.
    TempFolder home;
    const QString file = home / QStringLiteral(".xscreensaver");
    const QString engine = QStringLiteral("/home/u/.local/share/ZANTOWiz/Windows/ZANTO.SCR");
    // Starts without a defaults file and without a command folder; the tests that need one set it
    // themselves.
    SaverHostFiles hosts{file, {}, {}};
};

TEST_F(SaverHostsTest, NoHostMeansNothingIsWritten) {
    // Neither a settings file nor a defaults file exists at this point, which is what counts as
    // having no host.
    EXPECT_EQ(RegisterWithSaverHosts(hosts, engine), SaverHostRegistration::NoHost);
    // Hidden entries have to be listed, because a settings file created by mistake would begin
    // with a dot and go unnoticed.
    EXPECT_TRUE(
        QDir(home.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(SaverHostsTest, RegistersOnceAndLeavesAFileItCannotReadUntouched) {
    WriteBytes(file, Written);
    EXPECT_EQ(RegisterWithSaverHosts(hosts, engine), SaverHostRegistration::Registered);
    const QByteArray once = ReadBytes(file);
    EXPECT_TRUE(once.contains(EntryText(QFile::encodeName(engine) + " --root"))) << once.toStdString();
    // Already registered: the file is not written again, so even a read-only one is fine.
    SetReadOnly(file, true);
    // A write to a read-only file raises an error, as the next test shows, so a normal return here
    // proves that none was tried.
    EXPECT_EQ(RegisterWithSaverHosts(hosts, engine), SaverHostRegistration::Registered);
    SetReadOnly(file, false);
    EXPECT_EQ(ReadBytes(file), once);

    // One text ends in the middle of a continued value, the other has an escape in the name of a
    // setting. The second also has Windows line ends, so a rewrite that merely normalised them
    // would be noticed.
    for (const QByteArray &broken :
         {QByteArray("timeout: 0:10:00\nprograms: \\\n  maze --root \\n\\"),
          QByteArray("mo\\de: blank\r\nselected: 0\r\nprograms: maze --root\r\n")}) {
        WriteBytes(file, broken);
        EXPECT_EQ(RegisterWithSaverHosts(hosts, engine), SaverHostRegistration::NotRegistered);
        EXPECT_EQ(ReadBytes(file), broken);
    }
    // The readable text is put back first. With the broken one still in place the answer would be
    // NotRegistered anyway, and the line break in the path would not be what is tested.
    WriteBytes(file, Written);
    EXPECT_EQ(RegisterWithSaverHosts(hosts, QStringLiteral("/home/line\nbreak/ZANTO.SCR")),
              SaverHostRegistration::NotRegistered);
    EXPECT_EQ(ReadBytes(file), Written);
}

TEST_F(SaverHostsTest, ARefusedWriteRaisesItsTextAndALinkIsFollowed) {
    WriteBytes(file, Written);
    SetReadOnly(file, true);
    EXPECT_EQ(ErrorOf([&] { RegisterWithSaverHosts(hosts, engine); }), "Unable to write to " + file);
    // The refused write must not have emptied or cut the file before it failed.
    EXPECT_EQ(ReadBytes(file), Written);
    SetReadOnly(file, false);

    // A settings file kept elsewhere through a link: the file it names is updated, the link stays.
    const QString kept = home / QStringLiteral("dotfiles/xscreensaver");
    WriteBytes(kept, Written);
    // QFile::link does not replace an existing file, so the plain settings file has to go before
    // the link can take its name.
    QFile::remove(file);
    ASSERT_TRUE(QFile::link(kept, file));
    EXPECT_EQ(RegisterWithSaverHosts(hosts, engine), SaverHostRegistration::Registered);
    // Writing a new file and renaming it over this name would put a plain file in place of the
    // link and leave the kept one out of date.
    EXPECT_TRUE(QFileInfo(file).isSymLink());
    // Registering once more changes nothing, which holds only if the saver is already listed and
    // chosen in the file behind the link.
    EXPECT_TRUE(WithSaverSelected(ReadBytes(kept), QFile::encodeName(engine) + " --root") == ReadBytes(kept));
}

// The daemon's defaults, cut down: comments of both kinds, other resources, the list over several lines.
const QByteArray Defaults = "! XScreenSaver defaults\n"
                            "#error Do not run app-defaults files through xrdb!\n"
                            "*mode:\t\t\trandom\n"
                            "*Dialog.headingFont:\tsans-serif bold 16\n"
                            "*programs:\t\t\t\t\t\t\t      \\\n"
                            "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                            "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
                            "\t\t\t\tdeco --root\t\t\t\t    \\n\n"
                            "\n"
                            "*pointerHysteresis:\t10\n";

TEST_F(SaverHostsTest, AFreshAccountGetsTheDaemonsListWithTheSaverAddedAndChosen) {
    hosts.defaultsFile = home / QStringLiteral("app-defaults/XScreenSaver");
    WriteBytes(hosts.defaultsFile, Defaults);
    EXPECT_EQ(RegisterWithSaverHosts(hosts, engine), SaverHostRegistration::Registered);
    // The saver comes after maze 0, superquadrics 1 and deco 2, so the choice is 3. The names lose
    // their leading star, and the comments, the font and the pointer setting of the defaults are
    // not carried over. The last entry gains a continuation, without which the list would end
    // before the saver.
    EXPECT_EQ(ReadBytes(file).toStdString(),
              ("# XScreenSaver Preferences File\n"
               "# Written by the ZANTO Wizard from the defaults of xscreensaver.\n\n"
               "mode:\t\tone\n"
               "selected:\t3\n\n"
               "programs:\t\t\t\t\t\t\t      \\\n"
               "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
               "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
               "\t\t\t\tdeco --root\t\t\t\t    \\n\\\n" +
               EntryText(QFile::encodeName(engine) + " --root") + "\\n\\\n\n")
                  .toStdString());

    // Defaults without one clear list: nothing is written.
    QFile::remove(file);
    // The first defaults have no list and the second have two. The settings file was removed
    // beforehand, because an existing one would be updated and the defaults would not decide the
    // outcome.
    for (const QByteArray &defaults : {QByteArray("*mode: random\n"), Defaults + Defaults}) {
        WriteBytes(hosts.defaultsFile, defaults);
        EXPECT_EQ(RegisterWithSaverHosts(hosts, engine), SaverHostRegistration::NotRegistered);
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

TEST_F(SaverHostsTest, APathThatCannotStandAsItIsIsLinkedUnderAPlainName) {
    WriteBytes(file, Written);
    // The blank and the single quote both force quoting, so the command differs from the plain
    // path and the link has something to replace.
    const QString awkward = home / QStringLiteral("my home's/ZANTO.SCR");
    // Without a command folder the path is quoted.
    EXPECT_EQ(RegisterWithSaverHosts(hosts, awkward), SaverHostRegistration::Registered);
    EXPECT_TRUE(ReadBytes(file).contains(EntryText(DaemonCommandFor(awkward))));

    hosts.commandFolder = home / QStringLiteral("bin/");
    MakeFolder(hosts.commandFolder);
    EXPECT_EQ(RegisterWithSaverHosts(hosts, awkward), SaverHostRegistration::Registered);
    const QString link = hosts.commandFolder + QLatin1String(SaverLinkName);
    // The link points at the engine under its full awkward path, so the list can do with the short
    // name.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), awkward);
    // The file must come back unchanged for the bare name without its folder: the entry is listed
    // in that form and is the chosen one, although the quoted entry from the first round was there
    // before.
    EXPECT_TRUE(WithSaverSelected(ReadBytes(file), "zanto-wizard-saver --root") == ReadBytes(file));

    // A file of the user's own under that name is never replaced: the quoted path is used.
    QFile::remove(link);
    // The link is removed before this write, which could otherwise go through it to the engine's
    // path and leave no file of the user's own to test with.
    WriteBytes(link, "mine");
    // Starting afresh matters for the last check: the file from the rounds above already holds the
    // quoted entry, which would satisfy it without any new registration.
    WriteBytes(file, Written);
    EXPECT_EQ(RegisterWithSaverHosts(hosts, awkward), SaverHostRegistration::Registered);
    EXPECT_EQ(ReadBytes(link), "mine");
    EXPECT_TRUE(ReadBytes(file).contains(EntryText(DaemonCommandFor(awkward))));
}

} // namespace
} // namespace zanto::test
