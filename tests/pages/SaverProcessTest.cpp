// The real wizard on a real X server, driven by keyboard and mouse: a saver project made on the new
// saver page, two sequences named on the definition page, a preview, and the project found again on
// the selection page. Checks the files on disk.
#include "SaverStore.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace zanto::test {
namespace {

// Screen positions on a 1024 x 768 screen with the 640 x 480 logo: the panel stands at (254, 216);
// its buttons are centred at x 332.
const char *const Script = R"(#!/bin/sh
WIZ=$1; GRAB=$2; SHOTS=$3; RECORD=$4; ROOT=$(dirname "$WIZ")
. "$X_STEPS"
"$WIZ" & pid=$!
fail() { echo "step $1 failed" >&2; kill $pid 2>/dev/null; exit $1; }
shot() { [ -n "$SHOTS" ] && "$GRAB" "$SHOTS/$1.png"; return 0; }
start=$(wait_page none) || fail 10
click 332 314                                   # start page: New
new=$(wait_page "$start") || fail 11
wait_focus "$new" || fail 11
xdotool type --delay 20 ' Birds in the garden ' # the comment field has the focus
xdotool key Tab
xdotool type --delay 20 'Bir-ds 12345'          # the key rule keeps Birds123
shot issue10-new
xdotool key Return
wait_file "$ROOT/Birds123/ZANTO/ZANTO.SEQ" || fail 12
def=$(wait_page "$new") || fail 13
wait_focus "$def" || fail 13
xdotool type --delay 20 ' Flowers '             # the sequence name has the focus
xdotool key Tab Tab space                       # past the comment to the open button
action=$(wait_page "$def") || fail 14
click 332 542                                   # sequence action page: Back
def=$(wait_page "$action") || fail 15
wait_focus "$def" || fail 15
click 574 276                                   # into the sequence name
xdotool key ctrl+a
xdotool type --delay 20 'Trees'
click 332 380                                   # Open sequence
action=$(wait_page "$def") || fail 16
click 332 542
def=$(wait_page "$action") || fail 17
click 332 434                                   # Preview
wait_file "$RECORD" || fail 18
shot issue10-define
click 332 542                                   # Back to the new saver page
new=$(wait_page "$def") || fail 19
click 332 542                                   # Back to the start page
start=$(wait_page "$new") || fail 20
click 332 371                                   # Edit: the selection page
select=$(wait_page "$start") || fail 21
shot issue10-select
click 332 542
start=$(wait_page "$select") || fail 22
click 332 542                                   # Quit
wait_gone $pid || fail 23
wait $pid
)";

// ZANTO_PAGE_REFERENCES has to expand to a quoted string, since it is joined to the "/" at compile
// time. The bytes come back untouched, so the comparisons below also cover line ends.
QByteArray Reference(const char *name) {
    return ReadBytes(QStringLiteral(ZANTO_PAGE_REFERENCES "/") + QString::fromLatin1(name));
}

// The test stages a program folder, lets the shell script drive the wizard under Xvfb, and
// compares the files only once the script has ended. The script exits with the number of the step
// that failed, 10 to 23. Its last command waits for the wizard, so a zero also means that the
// wizard itself ended with zero.
TEST(SaverProcessTest, AProjectWithTwoSequencesMadeByKeyboardAndMouse) {
    const QString xvfbRun = XvfbRunWithXdotool();
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    // The program folder as built: the wizard, its catalogue, settings, logo and help file.
    TempFolder folder;
    // The script, the engine's record and the user data stay out of the program folder, because
    // that folder is searched for projects at the end.
    TempFolder userData;
    StageProgramFiles(folder.Path(), {QStringLiteral("ZANTOWiz"), QStringLiteral("ZANTOWiz.MSG"),
                                      QStringLiteral("ZANTOWiz.INI"), QStringLiteral("ZANTOWiz.BMP"),
                                      QStringLiteral("ZANTO.HLP")});
    // An engine that records how it was started.
    const QString record = userData / QStringLiteral("engine.log");
    // The braces send both lines through one redirection. Because ">" empties the file first, the
    // record holds a single start and not a growing list.
    const QByteArray engine =
        "#!/bin/sh\n{ printf 'args:%s\\n' \"$*\"; printf 'cwd:%s\\n' \"$(pwd)\"; } > '" +
        QFile::encodeName(record) + "'\n";
    // The engine must be in place before the wizard starts: the new project gets its own copy,
    // compared byte for byte below.
    WriteBytes(folder / EngineFileName, engine);
    // The preview starts the engine as a program, which needs the execute bit. It is added to the
    // present permissions so that reading and writing stay as they were.
    QFile::setPermissions(folder / EngineFileName,
                          QFile::permissions(folder / EngineFileName) | QFile::ExeOwner);
    WriteBytes(userData / QStringLiteral("run.sh"), Script);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited value such as "offscreen" would keep the windows off the X server, out of reach
    // of xdotool.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("ZANTOWIZ_DIALOG_LOG"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), userData.Path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), userData.Path());
    // The script sources this file for the helpers it calls but does not define, such as click and
    // wait_page.
    environment.insert(QStringLiteral("X_STEPS"), QStringLiteral(X_STEPS_SCRIPT));
    QProcess process;
    process.setProcessEnvironment(environment);
    // The screen size must match the script's fixed click positions. The last four arguments
    // become WIZ, GRAB, SHOTS and RECORD. With ZANTO_SHOT_DIR unset the third is an empty string
    // that still holds its place, so the record stays fourth and no pictures are taken.
    process.start(xvfbRun,
                  {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
                   QStringLiteral("sh"), userData / QStringLiteral("run.sh"),
                   folder / QStringLiteral("ZANTOWiz"), QStringLiteral(SCREENGRAB_BINARY),
                   qEnvironmentVariable("ZANTO_SHOT_DIR"), record});
    // Two minutes for the whole run. The exit code means something only after the process has
    // finished, hence the assertion first.
    ASSERT_TRUE(process.waitForFinished(120000)) << "the wizard hung";
    ASSERT_EQ(process.exitCode(), 0) << "the step that failed:\n"
                                     << process.readAllStandardError().toStdString();

    const QString project = folder / QStringLiteral("Birds123/");
    // "Bir-ds 12345" was typed: the hyphen and the space are dropped and the name ends after eight
    // characters, giving Birds123.
    EXPECT_EQ(ListSaverProjects(folder.Path()), QStringList{QStringLiteral("Birds123")});
    EXPECT_EQ(ReadBytes(project + SaverSettingsFileName), Reference("Commented.INI.ref"));
    EXPECT_EQ(ReadBytes(project + QStringLiteral("ZANTO/ZANTO.SEQ")), Reference("TwoSequences.SEQ.ref"));
    EXPECT_EQ(ReadBytes(project + EngineFileName), engine);
    QString projectPath = project;
    // The shell's pwd prints no trailing slash, so the one that ends the project path is taken
    // off.
    projectPath.chop(1);
    EXPECT_EQ(QString::fromUtf8(ReadBytes(record)), QStringLiteral("args:-s\ncwd:%1\n").arg(projectPath));
}

} // namespace
} // namespace zanto::test
