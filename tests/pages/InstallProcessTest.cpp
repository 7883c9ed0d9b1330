// The real wizard on a real X server along the whole road of a typical saver: a new project, a
// sequence filled through the real picture dialog and saved, then installed into the Windows folder
// through the copy page. Checks the installed files on disk.
#include "SaverStore.h"
#include "SequenceFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace zanto::test {
namespace {

// Screen positions on a 1024 x 768 screen with the 640 x 480 logo: the panel's buttons are centred at
// x 332; on the start page New stands at y 314, Install at 428, Exit at 542.
const char *const Script = R"(#!/bin/sh
WIZ=$1; GRAB=$2; SHOTS=$3; PICS=$4; WIN=$5; ROOT=$(dirname "$WIZ")
. "$X_STEPS"
"$WIZ" & pid=$!
fail() { echo "step $1 failed" >&2; kill $pid 2>/dev/null; exit $1; }
shot() { [ -n "$SHOTS" ] && "$GRAB" "$SHOTS/$1.png"; return 0; }
start=$(wait_page none) || fail 10
click 332 314                                   # start page: New
new=$(wait_page "$start") || fail 11
wait_focus "$new" || fail 11
xdotool type --delay 20 'Birds in the garden'   # the comment field has the focus
key Tab
xdotool type --delay 20 'Birds'
key Return
wait_file "$ROOT/Birds/ZANTO/ZANTO.SEQ" || fail 12
def=$(wait_page "$new") || fail 13
wait_focus "$def" || fail 13
xdotool type --delay 20 'Garden'                # the sequence name has the focus
key Tab Tab space                               # Open sequence
action=$(wait_page "$def") || fail 14
wait_focus "$action" || fail 14
key space                                       # the action page's Edit button has the focus
edit=$(wait_page "$action") || fail 15
wait_focus "$edit" || fail 15
key space                                       # browse: the picture dialog, in its file name field
wait_box > /dev/null || fail 26
xdotool type --delay 30 "$PICS/"
key Return
key alt+n
xdotool type --delay 30 '"big.bmp" "small.bmp"'
shot dialog
key Return
wait_file "$ROOT/Birds/ZANTO/small.bmp" || fail 16
wait_file "$ROOT/Birds/ZANTO/big.bmp" || fail 17
wait_focus "$edit" || fail 27
key Tab Tab Tab Tab space                       # past speed, method and Back to Save
wait_box > /dev/null || fail 28
shot saved
key Return                                      # the Done box
wait_focus "$edit" || fail 29
key Escape                                      # Back to the definition page, wherever the focus is
def=$(wait_page "$edit") || fail 18
click 332 542                                   # Back to the new saver page
new=$(wait_page "$def") || fail 19
click 332 542                                   # Back to the start page
start=$(wait_page "$new") || fail 20
click 332 428                                   # Install
install=$(wait_page "$start") || fail 21
wait_focus "$install" || fail 21
shot install
# The list has the focus with the only project chosen; the Windows button is two fields on.
key Tab Tab
# Pictures of the screen from just before the copy, through the copy page, to the Done notice.
grabber=
[ -n "$SHOTS" ] && { "$GRAB" --burst 120 "$SHOTS/copy" & grabber=$!; }
xdotool key space
wait_file "$WIN/ZANTO/ZANTO.SEQ" || fail 22
[ -z "$grabber" ] || wait $grabber
done=$(wait_box) || fail 30
shot done
key Return                                      # the Done notice
wait_focus "$install" || fail 23
click 332 542                                   # Back to the start page
start=$(wait_page "$install") || fail 24
click 332 542                                   # Quit
wait_gone $pid || fail 25
wait $pid
)";

TEST(InstallProcessTest, ASaverMadeFromTheStartPageAndInstalledIntoTheWindowsFolder) {
    const QString xvfbRun = XvfbRunWithXdotool();
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    // The program folder as built, with the engine.
    TempFolder folder;
    TempFolder userData;
    StageProgramFiles(folder.Path(), {QStringLiteral("ZANTOWiz"), QStringLiteral("ZANTOWiz.MSG"),
                                      QStringLiteral("ZANTOWiz.INI"), QStringLiteral("ZANTOWiz.BMP"),
                                      QStringLiteral("ZANTO.HLP"), EngineFileName});
    // A stand-in Windows folder with its system settings.
    const QString windows = userData / QStringLiteral("ZANTOWiz/Windows/");
    MakeFolder(windows);
    WriteBytes(windows + QStringLiteral("System.ini"), "[boot]\r\nSCRNSAVE.EXE=C:\\WINDOWS\\OLD.SCR\r\n");
    // The pictures: a large one, so the copy page stays a moment, and a small one.
    const QString pictures = userData / QStringLiteral("My pictures");
    MakeFolder(pictures);
    QImage big(8000, 5000, QImage::Format_RGB32);
    big.fill(QColor(0, 128, 0));
    ASSERT_TRUE(big.save(pictures + QStringLiteral("/big.bmp"), "BMP"));
    QImage small(320, 240, QImage::Format_RGB32);
    small.fill(QColor(200, 0, 0));
    ASSERT_TRUE(small.save(pictures + QStringLiteral("/small.bmp"), "BMP"));
    const QString shots = userData / QStringLiteral("shots");
    MakeFolder(shots);
    // Screenshots for a person to look at, when asked for.
    const QString shotDir = qEnvironmentVariable("ZANTO_SHOT_DIR");
    WriteBytes(userData / QStringLiteral("run.sh"), Script);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("ZANTOWIZ_DIALOG_LOG"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), userData.Path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), userData / QStringLiteral("config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), userData.Path());
    environment.insert(QStringLiteral("HOME"), userData.Path());
    environment.insert(QStringLiteral("X_STEPS"), QStringLiteral(X_STEPS_SCRIPT));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(xvfbRun,
                  {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
                   QStringLiteral("sh"), userData / QStringLiteral("run.sh"),
                   folder / QStringLiteral("ZANTOWiz"), QStringLiteral(SCREENGRAB_BINARY),
                   shotDir.isEmpty() ? QString() : shots, pictures, windows});
    const bool finished = process.waitForFinished(120000);
    if (!shotDir.isEmpty())
        for (const QString &shot : QDir(shots).entryList({QStringLiteral("*.png")}, QDir::Files))
            QFile::copy(shots + QLatin1Char('/') + shot,
                        QDir(shotDir).filePath(QStringLiteral("issue13-") + shot));
    if (!finished) {
        process.kill();
        process.waitForFinished(10000);
    }
    ASSERT_TRUE(finished) << "the wizard hung";
    ASSERT_EQ(process.exitCode(), 0) << "the step that failed:\n"
                                     << process.readAllStandardError().toStdString();

    // The project as made on the pages.
    const QString project = folder / QStringLiteral("Birds/");
    EXPECT_EQ(ReadSaverComment(project + SaverSettingsFileName), QStringLiteral("Birds in the garden"));
    Sequence garden;
    ASSERT_TRUE(ReadSequence(SequenceFileIn(project), QStringLiteral("Garden"), garden));
    EXPECT_EQ(garden.pictures, QStringList({"big.bmp", "small.bmp"}));
    // Installed into the Windows folder: the engine, the settings, the sequence file and the pictures.
    EXPECT_EQ(ReadBytes(windows + EngineFileName), ReadBytes(folder / EngineFileName));
    EXPECT_EQ(ReadBytes(windows + SaverSettingsFileName), ReadBytes(project + SaverSettingsFileName));
    EXPECT_EQ(ReadBytes(windows + QStringLiteral("ZANTO/ZANTO.SEQ")), ReadBytes(SequenceFileIn(project)));
    for (const char *name : {"big.bmp", "small.bmp"})
        EXPECT_EQ(ReadBytes(windows + QStringLiteral("ZANTO/") + QString::fromLatin1(name)),
                  ReadBytes(pictures + QLatin1Char('/') + QString::fromLatin1(name)))
            << name;
    // Activation is on in the shipped settings: the system settings name the installed engine, and the
    // registry marks the saver active.
    EXPECT_EQ(ReadBytes(windows + QStringLiteral("System.ini")),
              "[boot]\r\nSCRNSAVE.EXE=" + windows.toUtf8() + "ZANTO.SCR\r\n");
    EXPECT_TRUE(
        ReadBytes(userData / QStringLiteral("config/ZANTOWiz/registry.ini")).contains("ScreenSaveActive=1"));
}

} // namespace
} // namespace zanto::test
