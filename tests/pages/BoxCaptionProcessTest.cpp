// The real boxes of the wizard on a real X server: a box's caption is exactly its own text.
#include "TestSupport.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace zanto::test {
namespace {

// The script turns each way of failing into its own exit code, 7 to 9, so that a failure tells
// which step went wrong. A run that gets through ends with the wizard's own code, expected to be
// 1.
TEST(BoxCaptionProcessTest, MissingCatalogueBoxIsCaptionedErrorAloneUnderXvfb) {
    const QString xvfbRun = XvfbRunWithXdotool();
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    TempFolder folder;
    TempFolder userData;
    const QString program = folder / QStringLiteral("ZANTOWiz");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZANTOWIZ_BINARY), program));
    QImage logo(640, 480, QImage::Format_RGB32);
    logo.fill(QColor(20, 30, 90));
    // The picture takes the program's full name plus .BMP and lies beside the copy, so the
    // catalogue is what the wizard lacks.
    ASSERT_TRUE(logo.save(program + QStringLiteral(".BMP"), "BMP"));
    // No catalogue: the wizard shows its "Error!" box. Found by its exact title, then closed.
    const QString script = folder / QStringLiteral("run.sh");
    // The search matches any title that begins with "Error!", and the name is then compared in
    // full. A caption with something added, such as "Error! - x", is thus found and reported as 8
    // instead of passing for a missing box. The final wait hands the wizard's exit code on.
    WriteBytes(script,
               ". \"$X_STEPS\"\n"
               "\"$1\" & pid=$!\n"
               "wait_until xdotool search --name '^Error!' || { kill $pid; exit 7; }\n"
               "w=$(xdotool search --name '^Error!' 2>/dev/null | head -n1)\n"
               "name=$(xdotool getwindowname \"$w\")\n"
               "[ \"$name\" = 'Error!' ] || { echo \"caption: $name\" >&2; kill $pid; exit 8; }\n"
               "xdotool windowactivate --sync \"$w\" 2>/dev/null; xdotool key --window \"$w\" Return\n"
               "wait_gone $pid || { kill $pid; exit 9; }\n"
               "wait $pid\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited platform such as offscreen would keep the box off the X server, where xdotool
    // could not find it.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("ZANTOWIZ_DIALOG_LOG"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), userData.Path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), userData.Path());
    environment.insert(QStringLiteral("X_STEPS"), QStringLiteral(X_STEPS_SCRIPT));
    QProcess process;
    process.setProcessEnvironment(environment);
    // The -a option picks a free display number, so runs side by side do not collide.
    process.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"),
                            QStringLiteral("-screen 0 1024x768x24"), QStringLiteral("sh"), script, program});
    ASSERT_TRUE(process.waitForFinished(90000)) << "the wizard or its box hung";
    EXPECT_EQ(process.exitCode(), 1)
        << "7: no box; 8: its caption is not exactly \"Error!\"; 9: it did not close\n"
        << process.readAllStandardError().toStdString();
}

} // namespace
} // namespace zanto::test
