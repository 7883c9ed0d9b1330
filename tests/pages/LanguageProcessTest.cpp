// The wizard in German on a real X server: Qt's own texts of a question box and of the picture
// dialog, and the help window, speak the catalogue's language, read from Qt's object tree.
#include "SaverStore.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace zanto::test {
namespace {

std::map<QString, std::string> ReadReport(const QString &path) {
    std::map<QString, std::string> report;
    for (const QByteArray &line : ReadBytes(path).split('\n')) {
        const QString text = QString::fromUtf8(line);
        // Mnemonic marks left out: "&Ja" reads "Ja".
        if (text.contains(QLatin1Char('=')))
            report.emplace(text.section(QLatin1Char('='), 0, 0),
                           text.section(QLatin1Char('='), 1).remove(QLatin1Char('&')).toStdString());
    }
    return report;
}

TEST(LanguageProcessTest, GermanCatalogueGivesGermanBoxesPictureDialogAndHelpUnderXvfb) {
    const QString xvfbRun = XvfbRunWithXdotool();
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const QString stage = qEnvironmentVariable("ZANTO_STAGE_DIR");
    ASSERT_FALSE(stage.isEmpty());
    const QString data = QStringLiteral(ZANTO_DATA_SOURCE_DIR);

    // A program folder with the German catalogue and help swapped in, and one saver in it.
    TempFolder program;
    TempFolder userData;
    for (const char *file : {"ZANTOWiz.INI", "ZANTOWiz.BMP", "ZANTO.SCR"})
        ASSERT_TRUE(
            QFile::copy(stage + QLatin1Char('/') + QLatin1String(file), program / QLatin1String(file)));
    ASSERT_TRUE(
        QFile::copy(data + QStringLiteral("/de/ZANTOWiz.MSG"), program / QStringLiteral("ZANTOWiz.MSG")));
    ASSERT_TRUE(QFile::copy(data + QStringLiteral("/de/ZANTO.HLP"), program / QStringLiteral("ZANTO.HLP")));
    const QString project = program / QStringLiteral("Vogel/");
    MakeFolder(PictureFolderIn(project));
    CreateSaverSettings(project + QStringLiteral("ZANTO.INI"));
    WriteBytes(SequenceFileIn(project),
               "[INDEX]\r\nItems=1\r\n01=Wald\r\nSpeed=30\r\n[Wald]\r\nEffect=Spin|6|1\r\n");
    // The user's pictures folder, where the picture dialog opens first.
    MakeFolder(userData / QStringLiteral("Bilder"));
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    ASSERT_TRUE(photo.save(userData / QStringLiteral("Bilder/Sommerurlaub am Strand von Rügen.jpg"), "JPEG"));
    MakeFolder(userData / QStringLiteral("config"));
    WriteBytes(userData / QStringLiteral("config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");

    const QString shots = qEnvironmentVariable("ZANTO_SHOT_DIR");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("HOME"), userData.Path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), userData / QStringLiteral("data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), userData / QStringLiteral("config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), userData.Path());
    const QString report = userData / QStringLiteral("report.txt");
    QStringList arguments = {QStringLiteral("-a"),
                             QStringLiteral("-s"),
                             QStringLiteral("-screen 0 1280x1024x24"),
                             QStringLiteral(LANGUAGE_DRIVER),
                             program / QStringLiteral("ZANTOWiz"),
                             project,
                             QStringLiteral("Wald"),
                             report};
    if (!shots.isEmpty())
        arguments << shots;
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(xvfbRun, arguments);
    ASSERT_TRUE(run.waitForFinished(120000)) << "the driver hung";
    std::map<QString, std::string> texts = ReadReport(report);
    ASSERT_EQ(texts["done"], "yes") << run.readAllStandardError().toStdString();

    // Qt's own words, in German; the delete question stands on No.
    EXPECT_EQ(texts["boxButtons"], "Ja,Nein");
    EXPECT_EQ(texts["boxDefault"], "Nein");
    EXPECT_EQ(texts["deleteAnswer"], "no");
    EXPECT_EQ(texts["dialogLabels"], "Suchen in:,Dateiname:,Dateien des Typs:");
    EXPECT_EQ(texts["dialogButtons"], "Öffnen,Abbrechen");
    EXPECT_EQ(texts["dialogFilter"].substr(0, 12), "Alle Bilder ");
    EXPECT_EQ(QDir(QString::fromStdString(texts["dialogFolder"])), QDir(userData / QStringLiteral("Bilder")));
    // The photo shows at once, its name, size, type and date whole beside the preview.
    EXPECT_EQ(texts["dialogDetails"], "Sommerurlaub am Strand von Rügen.jpg|yes");
    // The catalogue's and the help file's own words.
    EXPECT_EQ(texts["helpTitle"], "Hilfe zum ZANTO-Assistenten");
    EXPECT_EQ(texts["helpHeading"], "Hilfe zum ZANTO-Assistenten");
    EXPECT_EQ(texts["defineTitle"], "Bildschirmschoner gestalten \u2013 Vogel");
}

} // namespace
} // namespace zanto::test
