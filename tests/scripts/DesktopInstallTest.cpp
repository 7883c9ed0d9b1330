// The desktop menu install script on a temporary home folder: the program folder, the menu entry and
// the icon put in place and taken away again, and the savers in the program folder kept throughout.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>

namespace zanto::test {
namespace {

const QStringList ProgramFiles = {"ZANTOWiz",        "ZANTO.SCR",    "ZANTOWiz.MSG",
                                  "ZANTOWiz.INI",    "ZANTOWiz.BMP", "ZANTO.HLP",
                                  "ZANTOWiz.de.MSG", "ZANTO.de.HLP", "zanto-idle"};

struct ScriptRun {
    int code = -1;
    QString output;
};

// Runs the script for `home`, with $XDG_DATA_HOME as given (unset when empty).
ScriptRun RunScript(const QString &home, const QStringList &arguments, const QString &dataHome = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    if (dataHome.isEmpty())
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
    else
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    QProcess script;
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("/bin/bash"),
                 QStringList{QStringLiteral(ZANTO_INSTALL_DESKTOP_SCRIPT)} + arguments);
    if (!script.waitForFinished(60000))
        return {};
    return {script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1,
            QString::fromUtf8(script.readAll())};
}

// The value of `key` in the menu entry.
QString EntryValue(const QString &entryFile, const QString &key) {
    for (const QString &line : QString::fromUtf8(ReadBytes(entryFile)).split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

// The program an Exec value starts, read as a menu reads it: first the string escapes ("\\" and
// friends), then one argument in double quotes whose backslash escapes the next character, "%%" a "%".
QString ExecProgram(const QString &exec) {
    QString text;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size()) {
            const QChar next = exec[++i];
            text += next == QLatin1Char('s')   ? QChar(u' ')
                    : next == QLatin1Char('n') ? QChar(u'\n')
                    : next == QLatin1Char('t') ? QChar(u'\t')
                                               : next;
        } else {
            text += exec[i];
        }
    }
    if (!text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"')))
        return {};
    QString program;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\'))
            ++i;
        else if (text[i] == QLatin1Char('%'))
            ++i; // "%%"; a lone field code would be no part of the path
        else if (text[i] == QLatin1Char('"'))
            return {}; // more than one argument
        program += text[i];
    }
    return program;
}

// Starts the menu entry with gio as a menu would and reports whether a process of `program` came up
// (it is ended then). Empty when gio is not installed.
std::optional<bool> LaunchStartsProgram(const QString &entry, const QString &program,
                                        const QString &scratch) {
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        return std::nullopt;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch);
    environment.insert(QStringLiteral("HOME"), scratch);
    // The output goes to a file: the wizard inherits it and goes on writing after gio has ended.
    MakeFolder(scratch);
    const QString log = scratch + QStringLiteral("/launch.log");
    QProcess launch;
    launch.setProcessEnvironment(environment);
    launch.setProcessChannelMode(QProcess::MergedChannels);
    launch.setStandardOutputFile(log);
    launch.start(gio, {QStringLiteral("launch"), entry});
    if (!launch.waitForFinished(20000) || launch.exitCode() != 0) {
        std::cerr << ReadBytes(log).toStdString();
        return false;
    }
    const QString wanted = QFileInfo(program).canonicalFilePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            if (QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget() ==
                wanted) {
                ::kill(pid.toInt(), SIGTERM);
                return true;
            }
        }
        QThread::msleep(100);
    }
    return false;
}

class DesktopInstallTest : public ::testing::Test {
protected:
    DesktopInstallTest() { MakeFolder(home); }

    TempFolder base;
    // A home folder whose name a shell or a menu would misread if it were not quoted.
    const QString home = base / QStringLiteral("my home's $USER %u \\ \"q\" `x`/");
    const QString data = home + QStringLiteral(".local/share/");
    const QString program = data + QStringLiteral("zantowiz-program/");
    const QString entry = data + QStringLiteral("applications/zantowiz.desktop");
    const QString icons = data + QStringLiteral("icons/hicolor/");
    const QString stage = QDir(qEnvironmentVariable("ZANTO_STAGE_DIR")).absolutePath() + QLatin1Char('/');
    const QString build = QFileInfo(QDir(stage).absolutePath()).absolutePath();
};

TEST_F(DesktopInstallTest, InstallsUpdatesAndUninstallsKeepingTheSavers) {
    ASSERT_TRUE(QFileInfo::exists(stage + "ZANTOWiz")) << "the program folder is staged by the build";
    ScriptRun run = RunScript(home, {QStringLiteral("--from"), build});
    ASSERT_EQ(run.code, 0) << run.output.toStdString();

    for (const QString &name : ProgramFiles)
        EXPECT_EQ(ReadBytes(program + name), ReadBytes(stage + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo(program + "ZANTOWiz").isExecutable());
    EXPECT_TRUE(QFileInfo(program + "ZANTO.SCR").isExecutable());
    // The path holds "%": the entry starts it through the shell, which a menu accepts and runs.
    EXPECT_TRUE(EntryValue(entry, "Exec").startsWith("/bin/sh -c "))
        << EntryValue(entry, "Exec").toStdString();
    EXPECT_NE(LaunchStartsProgram(entry, program + "ZANTOWiz", base / QStringLiteral("run")), false)
        << "gio launch did not start the wizard";
    EXPECT_EQ(EntryValue(entry, "Icon"), "zantowiz");
    EXPECT_EQ(QImage(icons + "256x256/apps/zantowiz.png").size(), QSize(256, 256));
    EXPECT_EQ(QImage(icons + "48x48/apps/zantowiz.png").size(), QSize(48, 48));
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validate.isEmpty()) {
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(validate, {entry});
        ASSERT_TRUE(check.waitForFinished(20000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
    }

    // A saver made in the program folder; an older program file that the reinstall updates.
    WriteBytes(program + "Birds/ZANTO.INI", "[Comment]\r\nText=my birds\r\n");
    WriteBytes(program + "ZANTOWiz.MSG", "an older catalogue");
    run = RunScript(home, {QStringLiteral("--from"), build});
    ASSERT_EQ(run.code, 0) << run.output.toStdString();
    EXPECT_EQ(ReadBytes(program + "ZANTOWiz.MSG"), ReadBytes(stage + "ZANTOWiz.MSG"));
    EXPECT_EQ(ReadBytes(program + "Birds/ZANTO.INI"), "[Comment]\r\nText=my birds\r\n");
    // A translation put in place of the English catalogue and help stays through an update.
    const QByteArray translation = "[COMMON]\r\nLanguage=fr\r\nDone=Fini !\r\n";
    WriteBytes(program + "ZANTOWiz.MSG", translation);
    WriteBytes(program + "ZANTO.HLP", "<html>Aide</html>");
    run = RunScript(home, {QStringLiteral("--from"), build});
    ASSERT_EQ(run.code, 0) << run.output.toStdString();
    EXPECT_EQ(ReadBytes(program + "ZANTOWiz.MSG"), translation);
    EXPECT_EQ(ReadBytes(program + "ZANTO.HLP"), "<html>Aide</html>");
    EXPECT_EQ(ReadBytes(program + "ZANTOWiz.de.MSG"), ReadBytes(stage + "ZANTOWiz.de.MSG"));
    // Qt's file dialog settings, which the picture dialog writes, go with the program.
    WriteBytes(home + ".config/QtProject.conf", "[FileDialog]\nhistory=@Invalid()\nlastVisited=file:///x\n");

    run = RunScript(home, {QStringLiteral("--uninstall")});
    ASSERT_EQ(run.code, 0) << run.output.toStdString();
    for (const QString &name : ProgramFiles)
        EXPECT_FALSE(QFileInfo::exists(program + name)) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(QFileInfo::exists(icons + "256x256/apps/zantowiz.png"));
    EXPECT_FALSE(QFileInfo::exists(icons + "48x48/apps/zantowiz.png"));
    EXPECT_FALSE(QFileInfo::exists(icons)) << "icon folders left behind";
    EXPECT_FALSE(QFileInfo::exists(home + ".config/QtProject.conf"));
    EXPECT_EQ(ReadBytes(program + "Birds/ZANTO.INI"), "[Comment]\r\nText=my birds\r\n");
    EXPECT_TRUE(run.output.contains("Birds")) << run.output.toStdString();

    // Installed again, the wizard finds the saver where it was.
    ASSERT_EQ(RunScript(home, {QStringLiteral("--from"), build}).code, 0);
    EXPECT_TRUE(QFileInfo::exists(program + "ZANTOWiz"));
    EXPECT_EQ(ReadBytes(program + "Birds/ZANTO.INI"), "[Comment]\r\nText=my birds\r\n");
}

TEST_F(DesktopInstallTest, FollowsTheDataHomeAndLeavesNoProgramFolderWithoutSavers) {
    for (const QString &name :
         {QStringLiteral("data \"quoted\" `x` $y"), QStringLiteral("data 100% \\ 'q'")}) {
        SCOPED_TRACE(name.toStdString());
        const QString dataHome = base / name;
        const QString entryFile = dataHome + "/applications/zantowiz.desktop";
        ASSERT_EQ(RunScript(home, {QStringLiteral("--from"), build}, dataHome).code, 0);
        EXPECT_TRUE(QFileInfo::exists(dataHome + "/zantowiz-program/ZANTOWiz"));
        EXPECT_TRUE(QFileInfo::exists(entryFile));
        EXPECT_FALSE(QFileInfo::exists(data)) << "nothing in the default place";
        if (!name.contains(u'%')) {
            EXPECT_EQ(ExecProgram(EntryValue(entryFile, "Exec")).toStdString(),
                      (dataHome + "/zantowiz-program/ZANTOWiz").toStdString());
        }
        EXPECT_NE(LaunchStartsProgram(entryFile, dataHome + "/zantowiz-program/ZANTOWiz",
                                      base / QStringLiteral("run")),
                  false)
            << "gio launch did not start the wizard";

        // What installing a saver made that is the wizard's own goes with the program; savers stay.
        const QString registry = home + QStringLiteral(".config/ZANTOWiz/registry.ini");
        const QString installed = dataHome + "/ZANTOWiz/Windows/";
        WriteBytes(registry, "[Control Panel\\desktop]\r\nScreenSaveActive=1\r\n");
        WriteBytes(installed + "System.ini", "[boot]\r\n");
        WriteBytes(installed + "ZANTO.SCR", "the installed saver");
        const QString idleEntry = home + QStringLiteral(".config/autostart/zanto-idle.desktop");
        WriteBytes(idleEntry, "[Desktop Entry]\n");
        const ScriptRun run = RunScript(home, {QStringLiteral("--uninstall")}, dataHome);
        ASSERT_EQ(run.code, 0);
        EXPECT_FALSE(QFileInfo::exists(dataHome + "/zantowiz-program"));
        EXPECT_FALSE(QFileInfo::exists(entryFile));
        EXPECT_FALSE(QFileInfo::exists(registry));
        EXPECT_FALSE(QFileInfo::exists(installed + "System.ini"));
        EXPECT_FALSE(QFileInfo::exists(idleEntry));
        EXPECT_EQ(ReadBytes(installed + "ZANTO.SCR"), "the installed saver");
        EXPECT_TRUE(run.output.contains(registry)) << run.output.toStdString();
    }
}

TEST_F(DesktopInstallTest, AMissingBuildIsReportedAndNothingIsWritten) {
    const ScriptRun run = RunScript(home, {QStringLiteral("--from"), base / QStringLiteral("no-build")});
    EXPECT_NE(run.code, 0);
    EXPECT_TRUE(run.output.contains("is missing")) << run.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(data));
}

} // namespace
} // namespace zanto::test
