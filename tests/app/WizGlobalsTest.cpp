// Start-up state: folders and the "DEBUG" switch, the appearance settings, the common texts of the
// catalogue and the lookup of a running instance.
#include "WizGlobals.h"
#include "Instance.h"
#include "TestDoubles.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace zanto;
using zanto::test::ScopedEnv;
using zanto::test::TempFolder;
using zanto::test::WriteBytes;

namespace {

// A program folder in a temporary folder, with the user's data folder beside it.
class ProgramFolderTest : public ::testing::Test {
protected:
    // The order of these members matters: g refers to dialogs and drives, and dataHome needs the
    // path of userData. They are destroyed in reverse, so the environment variable is restored
    // before the folder it names goes away.
    TempFolder program;
    TempFolder userData;
    test::ScriptedDialogs dialogs;
    test::SimulatedDrives drives;
    WizGlobals g{dialogs, drives};
    ScopedEnv dataHome{"XDG_DATA_HOME", QFile::encodeName(userData.Path())};

    QString ProgramPath() const { return program / QStringLiteral("ZANTOWiz"); }
    // The members exist by now, so the user's data folder already points into the temporary one.
    // Tests that just load the appearance can do so without calling Start, because the paths are
    // set here.
    void SetUp() override { InitPaths(g, ProgramPath(), {}); }

    // Runs the whole start-up, reading the appearance file and the catalogue as they are on disk
    // at that moment. Tests write their files first and may call it again on the same g to see
    // what a second start resets.
    void Start(const QStringList &arguments = {}, int pixelsPerInch = 96) {
        WizGlobalsInit(g, ProgramPath(), arguments, pixelsPerInch);
    }
    // The file holds nothing but a [FONT] section with the given lines. The tables below count on
    // keys from an earlier case being gone, as they expect defaults for whatever a case leaves
    // out.
    void WriteAppearance(const QByteArray &fontSection) {
        WriteBytes(program / QStringLiteral("ZANTOWiz.INI"), "[FONT]\r\n" + fontSection);
    }
};

// The height belongs to a screen of 96 pixels per inch: 12 * 96 / 72 = 16, stored as a negative
// number. A comparison with this font is valid just for settings loaded at that resolution.
FontDescription DefaultPageFont() {
    FontDescription font;
    font.face = QStringLiteral("Times New Roman");
    font.charSet = 0;
    font.color = 0x404080;
    font.size = 12;
    font.height = -16;
    font.pitch = FontPitch::Default;
    font.style = FontBold;
    return font;
}

} // namespace

// ---- Folders ----

TEST_F(ProgramFolderTest, QtOptionsBeforeDebugKeepDebugModeOff) {
    // Qt would take "-reverse" out of argv; the arguments as given keep it, so DEBUG is not first.
    const char *const argv[] = {"ZANTOWiz", "-reverse", "DEBUG"};
    // The program name in argv[0] is dropped, so index 0 of the result is the first real argument.
    // Here that is "-reverse", and a DEBUG in second place does not count.
    const QStringList arguments = ArgumentsAsGiven(3, argv);
    EXPECT_EQ(arguments, (QStringList{QStringLiteral("-reverse"), QStringLiteral("DEBUG")}));
    InitPaths(g, ProgramPath(), arguments);
    EXPECT_FALSE(g.DebugMode);
    const char *const debug[] = {"ZANTOWiz", "DEBUG", "-style", "fusion"};
    InitPaths(g, ProgramPath(), ArgumentsAsGiven(4, debug));
    EXPECT_TRUE(g.DebugMode);
}

TEST_F(ProgramFolderTest, FoldersComeFromTheProgramFile) {
    // HOME has to be set before Start, because the path of the daemon's settings file is worked
    // out there. The other paths follow the program file and not the home folder.
    const ScopedEnv home{"HOME", QFile::encodeName(userData.Path())};
    Start();
    EXPECT_EQ(g.SaverHosts.settingsFile, userData / QStringLiteral(".xscreensaver"));
    EXPECT_EQ(g.AppDir, program.Path());
    // The two folders are the same here because the temporary folder belongs to the user running
    // the test and can be written. The test of a foreign program folder further down shows the
    // other case.
    EXPECT_EQ(g.SaverRoot, g.AppDir);
    EXPECT_EQ(g.ProgramFile, ProgramPath());
    EXPECT_EQ(g.CatalogPath(), program / QStringLiteral("ZANTOWiz.MSG"));
    EXPECT_EQ(g.AppearancePath(), program / QStringLiteral("ZANTOWiz.INI"));
    EXPECT_EQ(g.LogoPath(), program / QStringLiteral("ZANTOWiz.BMP"));
    EXPECT_EQ(g.HelpFilePath(), program / QStringLiteral("ZANTO.HLP"));
    EXPECT_TRUE(GetTempDir().endsWith(QLatin1Char('/')));
}

TEST_F(ProgramFolderTest, DebugOnlyAsExactFirstArgument) {
    // Both folders lie below the user's data folder, which the fixture redirects through
    // XDG_DATA_HOME. The switch moves WinDir alone; the saver root stays where it is in either
    // mode.
    const QString windows = userData / QStringLiteral("ZANTOWiz/Windows/");
    const QString debug = userData / QStringLiteral("ZANTOWiz/DEBUG/WINDOWS/");
    struct Case {
        QStringList arguments;
        bool debugMode;
    };
    const Case cases[] = {
        {{}, false},
        {{QStringLiteral("DEBUG")}, true},
        {{QStringLiteral("DEBUG"), QStringLiteral("more")}, true},
        {{QStringLiteral("debug")}, false},
        {{QStringLiteral("Debug")}, false},
        {{QStringLiteral(" DEBUG")}, false},
        {{QStringLiteral("other"), QStringLiteral("DEBUG")}, false},
        {{QString()}, false},
    };
    for (const Case &c : cases) {
        // The same g serves all cases, so "debug" in small letters, coming after two cases that
        // turn the mode on, also shows that InitPaths clears the switch again.
        InitPaths(g, ProgramPath(), c.arguments);
        EXPECT_EQ(g.DebugMode, c.debugMode) << c.arguments.join(',').toStdString();
        EXPECT_EQ(g.WinDir, c.debugMode ? debug : windows) << c.arguments.join(',').toStdString();
        EXPECT_EQ(g.SaverRoot, program.Path());
    }
}

// ---- Appearance ----

TEST_F(ProgramFolderTest, NoAppearanceFileGivesFourDefaultFonts) {
    Start();
    EXPECT_FALSE(g.ActualizeOnInstall);
    for (const FontDescription *font : {&g.TitleFont, &g.LabelFont, &g.ButtonFont, &g.DefaultFont})
        EXPECT_EQ(*font, DefaultPageFont());
}

TEST_F(ProgramFolderTest, StyleCodesAndCarryOverBetweenKinds) {
    struct Case {
        QByteArray settings;
        unsigned title, label, button, deflt;
    };
    // The kinds are read in the order title, label, button, default. An unknown number carries the
    // style over, but a missing key or a value that is no number gives bold. In the third case
    // ButtonStyle=-1 repeats the label's underline; in the last one TitleStyle=6 leaves no style,
    // LabelStyle=x falls back to bold and ButtonStyle=9 carries that bold on.
    const Case cases[] = {
        // An unknown code keeps what the previous kind left.
        {"TitleStyle=2\r\nLabelStyle=0\r\n", FontItalic, FontItalic, FontBold, FontBold},
        // For the first kind nothing is left: no style at all.
        {"TitleStyle=0\r\n", 0, FontBold, FontBold, FontBold},
        {"TitleStyle=3\r\nLabelStyle=4\r\nButtonStyle=-1\r\nDefaultStyle=5\r\n", FontBold | FontItalic,
         FontUnderline, FontUnderline, FontStrikeOut},
        {"TitleStyle=6\r\nLabelStyle=x\r\nButtonStyle=9\r\n", 0, FontBold, FontBold, FontBold},
    };
    for (const Case &c : cases) {
        WriteAppearance(c.settings);
        // Nothing is carried over from one load to the next. The third case ends with a struck-out
        // default font, yet the unknown title code of the fourth gives no style at all.
        LoadAppearance(g, 96);
        const std::string where = c.settings.toStdString();
        EXPECT_EQ(g.TitleFont.style, c.title) << where;
        EXPECT_EQ(g.LabelFont.style, c.label) << where;
        EXPECT_EQ(g.ButtonFont.style, c.button) << where;
        EXPECT_EQ(g.DefaultFont.style, c.deflt) << where;
    }
}

TEST_F(ProgramFolderTest, HeightTruncatesPointsAtScreenResolution) {
    struct Case {
        int size, pixelsPerInch, height;
    };
    // The height is minus size * pixelsPerInch / 72, cut towards zero. 11 points at 96 give 14.67
    // and so -14; at 120 they give 18.33 and so -18. A size of -11 gives 14, not the 15 that
    // rounding away from zero would produce.
    const Case cases[] = {{11, 96, -14}, {12, 96, -16}, {11, 120, -18},
                          {1, 96, -1},   {0, 96, 0},    {-11, 96, 14}};
    for (const Case &c : cases) {
        WriteAppearance("ButtonSize=" + QByteArray::number(c.size) + "\r\n");
        LoadAppearance(g, c.pixelsPerInch);
        EXPECT_EQ(g.ButtonFont.size, c.size);
        EXPECT_EQ(g.ButtonFont.height, c.height) << c.size << " pt at " << c.pixelsPerInch;
        // Size is read anew for every kind; it is not carried over.
        EXPECT_EQ(g.DefaultFont.size, 12);
        // At 120 pixels per inch the untouched default font gets -(12 * 120 / 72) = -20, so the
        // resolution applies to fonts without a size key too.
        EXPECT_EQ(g.DefaultFont.height, -(12 * c.pixelsPerInch / 72));
    }
}

TEST_F(ProgramFolderTest, ColourFaceAndCharacterSet) {
    // "0x" and "$" both introduce hexadecimal digits, and plain digits are decimal, so the first
    // three colours are all 0xFF. The word "red" is no number and gives the default colour.
    // Character sets are limited to 0 to 255: 300 becomes 255, -5 becomes 0, and 186 is kept.
    WriteAppearance("TitleColor=0x0000FF\r\nLabelColor=$0000FF\r\nButtonColor=255\r\nDefaultColor=red\r\n"
                    "TitleFont=Arial\r\n"
                    "TitleCharSet=300\r\nLabelCharSet=-5\r\nButtonCharSet=186\r\n");
    LoadAppearance(g, 96);
    EXPECT_EQ(g.TitleFont.color, 0xFFu);
    EXPECT_EQ(g.LabelFont.color, 0xFFu);
    EXPECT_EQ(g.ButtonFont.color, 0xFFu);
    EXPECT_EQ(g.DefaultFont.color, 0x404080u);
    EXPECT_EQ(g.TitleFont.face, QStringLiteral("Arial"));
    // The label has no face key and gets the default face, not the title's Arial. Carrying over is
    // peculiar to unknown style codes.
    EXPECT_EQ(g.LabelFont.face, QStringLiteral("Times New Roman"));
    EXPECT_EQ(g.TitleFont.charSet, 255);
    EXPECT_EQ(g.LabelFont.charSet, 0);
    EXPECT_EQ(g.ButtonFont.charSet, 186);
    EXPECT_EQ(g.DefaultFont.charSet, 0);
}

TEST_F(ProgramFolderTest, ActualizeFlag) {
    // Any of the numbers other than 0 turns the flag on, a negative or a hexadecimal one included.
    // "yes" is no number and counts like a missing key, which the empty last entry stands for.
    const std::pair<QByteArray, bool> cases[] = {
        {"Actualize=1", true},    {"Actualize=0", false},   {"Actualize=-7", true},
        {"Actualize=0x10", true}, {"Actualize=yes", false}, {"", false},
    };
    for (const auto &[line, expected] : cases) {
        WriteBytes(program / QStringLiteral("ZANTOWiz.INI"), "[INSTALL]\r\n" + line + "\r\n");
        LoadAppearance(g, 96);
        EXPECT_EQ(g.ActualizeOnInstall, expected) << line.toStdString();
    }
}

TEST_F(ProgramFolderTest, StartingAgainWithoutFileResetsEverything) {
    // TitleStyle=0 takes away the default bold, so the title font differs from the default after
    // the first start. Without that difference the comparison at the end could not show a reset.
    WriteBytes(program / QStringLiteral("ZANTOWiz.INI"),
               "[INSTALL]\r\nActualize=1\r\n[FONT]\r\nTitleStyle=0\r\n");
    Start();
    // This has to hold before the file is removed. If the first start had not read the file, the
    // flag would be false all along and the second start would prove nothing.
    ASSERT_TRUE(g.ActualizeOnInstall);
    QFile::remove(program / QStringLiteral("ZANTOWiz.INI"));
    Start();
    EXPECT_FALSE(g.ActualizeOnInstall);
    EXPECT_EQ(g.TitleFont, DefaultPageFont());
}

// ---- Common texts ----

TEST_F(ProgramFolderTest, MissingCatalogueGivesQuestionMarks) {
    Start();
    // A question mark stands for a text the catalogue does not supply, which makes a gap visible
    // on screen. A new common text belongs in this list and in the key table of the next test.
    for (const QString *text : {&g.MsgDel,
                                &g.MsgSure,
                                &g.MsgCopyFile,
                                &g.MsgPrepareFile,
                                &g.MsgSeqChanged,
                                &g.MsgDoSave,
                                &g.MsgNotEnougf,
                                &g.MsgCopyAnyHow,
                                &g.MsgReadOnly,
                                &g.MsgDirNotExists,
                                &g.MsgError,
                                &g.MsgInsert,
                                &g.MsgCantCopy,
                                &g.MsgTooBig,
                                &g.MsgCantWrite,
                                &g.MsgDone,
                                &g.MsgStopIt,
                                &g.MsgStopped,
                                &g.MsgBadSeqName,
                                &g.MsgBadSaverName,
                                &g.MsgCantAddPicture,
                                &g.MsgBadPictureName,
                                &g.MsgCopyFailed,
                                &g.MsgNotRestored,
                                &g.MsgCantReadPicture,
                                &g.MsgPicturesRenamed,
                                &g.MsgCantRegister})
        EXPECT_EQ(*text, QStringLiteral("?"));
}

TEST_F(ProgramFolderTest, EveryCommonKeyFillsItsOwnText) {
    // The keys must be spelled exactly as the program looks them up, "NotEnougf" included, since a
    // catalogue with another spelling would leave the text at "?".
    const std::pair<const char *, const QString *> keys[] = {
        {"Del", &g.MsgDel},
        {"Sure", &g.MsgSure},
        {"CopyFile", &g.MsgCopyFile},
        {"PrepareFile", &g.MsgPrepareFile},
        {"SeqChanged", &g.MsgSeqChanged},
        {"DoSave", &g.MsgDoSave},
        {"NotEnougf", &g.MsgNotEnougf},
        {"CopyAnyHow", &g.MsgCopyAnyHow},
        {"ReadOnly", &g.MsgReadOnly},
        {"DirNotExists", &g.MsgDirNotExists},
        {"Error", &g.MsgError},
        {"Insert", &g.MsgInsert},
        {"CantCopy", &g.MsgCantCopy},
        {"TooBig", &g.MsgTooBig},
        {"CantWrite", &g.MsgCantWrite},
        {"Done", &g.MsgDone},
        {"StopIt", &g.MsgStopIt},
        {"Stopped", &g.MsgStopped},
        {"BadSeqName", &g.MsgBadSeqName},
        {"BadSaverName", &g.MsgBadSaverName},
        {"CantAddPicture", &g.MsgCantAddPicture},
        {"BadPictureName", &g.MsgBadPictureName},
        {"CopyFailed", &g.MsgCopyFailed},
        {"NotRestored", &g.MsgNotRestored},
        {"CantReadPicture", &g.MsgCantReadPicture},
        {"PicturesRenamed", &g.MsgPicturesRenamed},
        {"CantRegister", &g.MsgCantRegister},
    };
    // The section name and the keys are written in small letters on purpose: the lookup has to
    // ignore letter case.
    QByteArray catalogue = "[common]\r\n";
    // Each text starts with its own key, so two fields filled from each other's keys would be
    // noticed. For "Del" the line is "del=Del text|line two", and the field must then hold "Del
    // text" and "line two" on separate lines.
    for (const auto &[key, text] : keys)
        catalogue += QByteArray(key).toLower() + "=" + key + " text|line two\r\n";
    WriteBytes(program / QStringLiteral("ZANTOWiz.MSG"), catalogue);
    Start();
    for (const auto &[key, text] : keys)
        EXPECT_EQ(*text, QString::fromLatin1(key) + QStringLiteral(" text\nline two")) << key;
}

TEST_F(ProgramFolderTest, CommonTextsBreakAtEveryPipeAndKeepPlaceholders) {
    // Pipes at the start and end of a text become line breaks as well and are not trimmed away.
    // "%s" must come through untouched, because it is a placeholder to be filled when the message
    // is shown.
    WriteBytes(program / QStringLiteral("ZANTOWiz.MSG"),
               "[COMMON]\r\nDone=Done||!\r\nTooBig=|%s is too big|\r\nSure=\r\n");
    Start();
    EXPECT_EQ(g.MsgDone, QStringLiteral("Done\n\n!"));
    EXPECT_EQ(g.MsgTooBig, QStringLiteral("\n%s is too big\n"));
    EXPECT_EQ(g.MsgSure, QString()); // present but empty is not missing
    EXPECT_EQ(g.MsgDel, QStringLiteral("?"));
}

TEST_F(ProgramFolderTest, TheCatalogueNamesItsLanguageAndTheWindowTitles) {
    // The blanks around "de" must go.
    WriteBytes(program / QStringLiteral("ZANTOWiz.MSG"),
               "[COMMON]\r\nLanguage= de \r\nTitle=ZANTO-Assistent\r\nHelpTitle=Hilfe\r\n");
    Start();
    EXPECT_EQ(g.Language, QStringLiteral("de"));
    EXPECT_EQ(g.MsgTitle, QStringLiteral("ZANTO-Assistent"));
    EXPECT_EQ(g.MsgHelpTitle, QStringLiteral("Hilfe"));
    // An older catalogue without them: no translation, the program's own name.
    WriteBytes(program / QStringLiteral("ZANTOWiz.MSG"), "[COMMON]\r\nDone=Done\r\n");
    // This start uses the same g, which still holds the German values. A key missing from the new
    // catalogue must overwrite them with the fallback and not leave them standing.
    Start();
    EXPECT_EQ(g.Language, QString());
    EXPECT_EQ(g.MsgTitle, QStringLiteral("ZANTO Wizard"));
    EXPECT_EQ(g.MsgHelpTitle, QStringLiteral("ZANTO Wizard Help"));
}

TEST(PicturesFolderTest, TheUsersPicturesFolderElseHome) {
    TempFolder home;
    // Both variables are redirected so that the lookup reads the user-dirs.dirs file written below
    // and not that of the account running the test. The entry's "$HOME" then expands to the
    // temporary folder.
    ScopedEnv homeEnv("HOME", QFile::encodeName(home.Path()));
    ScopedEnv configEnv("XDG_CONFIG_HOME", QFile::encodeName(home / QStringLiteral("config")));
    QDir().mkpath(home / QStringLiteral("config"));
    WriteBytes(home / QStringLiteral("config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    // The named folder "Fotos" does not exist yet, so the home folder is returned. absolutePath
    // drops a final separator, which brings the expected value into the same form as the result.
    EXPECT_EQ(UserPicturesFolder(), QDir(home.Path()).absolutePath()) << "a named folder that is missing";
    QDir().mkpath(home / QStringLiteral("Fotos"));
    // The same entry now counts because the folder has been made in between. The answer must be
    // worked out anew on each call, not remembered from the first one.
    EXPECT_EQ(UserPicturesFolder(), home / QStringLiteral("Fotos"));
}

// ---- Running instance ----

class RunningInstanceTest : public ::testing::Test {
protected:
    // A runtime folder of its own keeps each test apart from instances running in the same desktop
    // session. It is declared before runtimeEnv, which takes its path.
    TempFolder runtime;
    ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", QFile::encodeName(runtime.Path())};
    const QString starting = QStringLiteral("TFormStarting");
};

TEST_F(RunningInstanceTest, NoneRunning) {
    // The result has three values: 0 when no instance runs, 1 when one is found and -1 when a
    // property inspector stops the lookup. A caller must not treat it as a plain truth value,
    // since -1 would count as found.
    EXPECT_EQ(FindRunningInstance(starting), 0);
}

TEST_F(RunningInstanceTest, RunningInstanceIsFound) {
    InstanceListener first(starting);
    ASSERT_TRUE(first.IsListening());
    // The spy is connected before the lookup so that a request sent by the lookup itself would be
    // counted.
    QSignalSpy spy(&first, &InstanceListener::activateRequested);
    EXPECT_EQ(FindRunningInstance(starting), 1);
    EXPECT_EQ(spy.count(), 0); // looking is not asking
}

TEST_F(RunningInstanceTest, PropertyInspectorStopsTheLookup) {
    InstanceListener first(starting);
    // Both listeners run at once, so the result of -1 shows that the inspector takes precedence
    // over an instance that could be found.
    InstanceListener inspector(QStringLiteral("TPropertyInspector"));
    ASSERT_TRUE(first.IsListening());
    ASSERT_TRUE(inspector.IsListening());
    QSignalSpy spy(&first, &InstanceListener::activateRequested);
    EXPECT_EQ(FindRunningInstance(starting), -1);
    // A request might still be waiting in the event queue. Processing it first makes the count of
    // zero meaningful.
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
}

// ---- Saver root and language ----

TEST_F(ProgramFolderTest, AProgramFolderNotTheUsersOwnKeepsTheSaversInTheUsersProgramFolder) {
    // This is checked while the folder still belongs to the user, as the counterpart to the change
    // below: a folder that is the user's own and writable keeps the savers beside the program.
    EXPECT_EQ(SaverRootFor(program.Path()), program.Path()) << "a per-user install or a build";
    // A package's folder: another user's (as root) or not writable (as a user).
    if (geteuid() == 0)
        ASSERT_EQ(::chown(QFile::encodeName(program.Path()).constData(), 65534, 65534), 0);
    else
        ASSERT_TRUE(QFile::setPermissions(program.Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString userPrograms = userData / QStringLiteral("zantowiz-program/");
    // SetUp has already worked out the saver root for a folder that was still the user's own, so
    // the paths must be set again after the change. AppDir does not move, because the catalogue,
    // help and appearance files stay with the program.
    InitPaths(g, ProgramPath(), {});
    EXPECT_EQ(g.SaverRoot, userPrograms);
    EXPECT_TRUE(QFileInfo(userPrograms).isDir()) << "made for a fresh account";
    EXPECT_EQ(g.AppDir, program.Path()) << "the program's own files are still read beside it";
    // The owner's right to write is given back so that the temporary folder can be emptied and
    // removed when the fixture ends.
    QFile::setPermissions(program.Path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ProgramFolderTest, TheCatalogueAndHelpFollowTheDesktopsLanguageUnlessTheUserPutOneInPlace) {
    const QString config = userData / QStringLiteral("config/");
    const ScopedEnv configHome{"XDG_CONFIG_HOME", QFile::encodeName(config)};
    // The file without a language in its name is the fallback. Its "Language=en" line matters: it
    // marks the catalogue as the English one, and the end of this test replaces it with another
    // language to show the difference.
    WriteBytes(program / QStringLiteral("ZANTOWiz.MSG"), "[COMMON]\r\nLanguage=en\r\n");
    WriteBytes(program / QStringLiteral("ZANTOWiz.de.MSG"), "[COMMON]\r\nLanguage=de\r\n");
    WriteBytes(program / QStringLiteral("ZANTOWiz.pt_BR.MSG"), "[COMMON]\r\nLanguage=pt_BR\r\n");
    const QString english = program / QStringLiteral("ZANTOWiz.MSG");
    const QString german = program / QStringLiteral("ZANTOWiz.de.MSG");
    // The fields stand in the order in which glibc consults them: LANGUAGE, LC_ALL, LC_MESSAGES,
    // LANG. A null pointer means that the variable is removed, which is not the same as setting it
    // to an empty text.
    struct Case {
        const char *language, *lcAll, *lcMessages, *lang;
        QString catalogue;
    };
    // The encoding and the modifier are cut off and the country is tried before the bare language:
    // "de_AT.UTF-8@euro" finds no de_AT file and takes "de". In a list the first language that has
    // a catalogue wins, so "fr:de" gives German, while "en:de" stops at English. "../de" must not
    // become part of a file name and falls back to English.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, english},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", german},
        {nullptr, nullptr, "de_AT.UTF-8@euro", "en_GB.UTF-8", german},
        {nullptr, "en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", english},
        {"fr:de", nullptr, nullptr, "fr_FR.UTF-8", german},
        {"en:de", nullptr, nullptr, "de_DE.UTF-8", english},
        {"de", "C", nullptr, nullptr, english}, // glibc passes LANGUAGE over in the C locale
        {nullptr, nullptr, nullptr, "pt_BR.UTF-8", program / QStringLiteral("ZANTOWiz.pt_BR.MSG")},
        {nullptr, nullptr, nullptr, "fr_FR.UTF-8", english},
        {nullptr, nullptr, nullptr, "../de", english},
    };
    for (const Case &c : cases) {
        // These four objects live for one pass of the loop and undo their changes in reverse
        // order. All four variables are set or removed in each pass, as one left over from the
        // account running the test could decide the result.
        const ScopedEnv language{"LANGUAGE",
                                 c.language ? std::optional<QByteArray>(c.language) : std::nullopt};
        const ScopedEnv lcAll{"LC_ALL", c.lcAll ? std::optional<QByteArray>(c.lcAll) : std::nullopt};
        const ScopedEnv lcMessages{"LC_MESSAGES",
                                   c.lcMessages ? std::optional<QByteArray>(c.lcMessages) : std::nullopt};
        const ScopedEnv lang{"LANG", c.lang ? std::optional<QByteArray>(c.lang) : std::nullopt};
        // The language is chosen when the paths are set, so changing the environment has no effect
        // on g until this call.
        InitPaths(g, ProgramPath(), {});
        EXPECT_EQ(g.CatalogPath(), c.catalogue)
            << (c.lang ? c.lang : "") << " " << (c.language ? c.language : "");
        // The help file follows the catalogue's name: "ZANTOWiz.de.MSG" becomes "ZANTO.de.HLP". No
        // help file has been written, so the path is given without one being there. The
        // replacement covers the whole path, so the temporary folder's name must contain neither
        // text.
        QString help = c.catalogue;
        help.replace(QStringLiteral("ZANTOWiz"), QStringLiteral("ZANTO"))
            .replace(QStringLiteral(".MSG"), QStringLiteral(".HLP"));
        EXPECT_EQ(g.HelpFilePath(), help);
    }

    // German is asked for again, so ZANTOWiz.de.MSG would be the normal choice. Against that, the
    // checks below show which catalogue takes precedence.
    const ScopedEnv lang{"LANG", QByteArray("de_DE.UTF-8")};
    // A translation the user copied over the English catalogue wins over the shipped one.
    WriteBytes(english, "[COMMON]\r\nLanguage=fr\r\n");
    // The plain catalogue now says "fr" where it said "en", and that tells a file put there by the
    // user from the shipped one. The help goes back to the plain name along with it.
    InitPaths(g, ProgramPath(), {});
    EXPECT_EQ(g.CatalogPath(), english);
    EXPECT_EQ(g.HelpFilePath(), program / QStringLiteral("ZANTO.HLP"));
    // So does one in the user's own settings folder, with its help beside it when there is one.
    WriteBytes(config + QStringLiteral("ZANTOWiz/ZANTOWiz.MSG"), "[COMMON]\r\nLanguage=nl\r\n");
    // The catalogue in the settings folder also beats the replaced one in the program folder. With
    // no help file beside it, the help still comes from the program folder.
    InitPaths(g, ProgramPath(), {});
    EXPECT_EQ(g.CatalogPath(), config + QStringLiteral("ZANTOWiz/ZANTOWiz.MSG"));
    EXPECT_EQ(g.HelpFilePath(), program / QStringLiteral("ZANTO.HLP"));
    // Once a help file lies beside the user's catalogue, it is used. Unlike the names derived from
    // a language, this one depends on the file being there.
    WriteBytes(config + QStringLiteral("ZANTOWiz/ZANTO.HLP"), "<html></html>");
    InitPaths(g, ProgramPath(), {});
    EXPECT_EQ(g.HelpFilePath(), config + QStringLiteral("ZANTOWiz/ZANTO.HLP"));
}

TEST_F(ProgramFolderTest, TheNoticeAfterAnInstallTellsWhatEachScreenSaverHostDoes) {
    // The texts are set by hand, so the expected notices do not depend on a catalogue. "%s" takes
    // the name of the host, except in MsgCantRegister, where it takes the path of the settings
    // file.
    g.MsgDone = QStringLiteral("Done!");
    g.MsgHostShows = QStringLiteral("%s shows it.");
    g.MsgHostStarted = QStringLiteral("%s started.");
    g.MsgHostLeftAlone = QStringLiteral("%s left alone.");
    g.MsgHostNeedsPackage = QStringLiteral("%s needs the package.");
    g.MsgHostMissing = QStringLiteral("%s is missing.");
    g.MsgCantRegister = QStringLiteral("Not entered in %s.");
    g.MsgNoSaverHost = QStringLiteral("No host.");
    g.SaverHosts.settingsFile = QStringLiteral("/home/u/.xscreensaver");
    using O = HostOutcome;
    // "Done!" leads when a host took the saver, and a missing host is then named too. When neither
    // host is there, "No host." stands alone and is no error. The notice is an error when a host
    // was left untouched and none took the saver. An untouched xscreensaver is reported with its
    // settings file, after the line of the host that succeeded, while an untouched
    // mate-screensaver gets the "left alone" text.
    const struct {
        O xscreensaver, mate;
        QString text;
        bool isError;
    } cases[] = {
        {O::Started, O::NotFound, "Done!\nxscreensaver started.\nmate-screensaver is missing.", false},
        {O::Shows, O::Shows, "Done!\nxscreensaver shows it.\nmate-screensaver shows it.", false},
        {O::LeftUntouched, O::Shows,
         "Done!\nmate-screensaver shows it.\nNot entered in /home/u/.xscreensaver.", false},
        {O::Shows, O::NeedsPackage, "Done!\nxscreensaver shows it.\nmate-screensaver needs the package.",
         false},
        {O::LeftUntouched, O::NotFound, "Not entered in /home/u/.xscreensaver.", true},
        {O::NotFound, O::LeftUntouched, "mate-screensaver left alone.", true},
        {O::NotFound, O::NotFound, "No host.", false},
    };
    for (const auto &c : cases) {
        // The third outcome, for the idle mode, is left out here and takes its default, so these
        // notices have no idle line.
        const SaverHostsNotice notice = SaverHostsNoticeFor(g, {c.xscreensaver, c.mate});
        EXPECT_EQ(notice.text, c.text);
        EXPECT_EQ(notice.isError, c.isError) << c.text.toStdString();
    }
    // Without a host the idle mode shows the saver, and the notice says so.
    g.MsgIdleStarted = QStringLiteral("The idle mode started.");
    // The same two missing hosts gave just "No host." above. With the idle mode started, the
    // notice opens with "Done!" and its own line, then names both hosts as missing, and it is
    // still no error.
    const SaverHostsNotice idle = SaverHostsNoticeFor(g, {O::NotFound, O::NotFound, O::Started});
    EXPECT_EQ(idle.text,
              "Done!\nThe idle mode started.\nxscreensaver is missing.\nmate-screensaver is missing.");
    EXPECT_FALSE(idle.isError);
}
