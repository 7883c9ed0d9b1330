// The main block of the wizard: program-wide state first, then the single-instance check, the pages
// and the message loop.
#include "Dialogs.h"
#include "Instance.h"
#include "QtDialogs.h"
#include "Starting.h"
#include "WizApplication.h"
#include "WizError.h"
#include "WizGlobals.h"
#include "Wizard.h"

#include <QFile>

namespace {

// For automated runs without a person: boxes are answered with their default and written, one a
// line, to the file that ZANTOWIZ_DIALOG_LOG names.
class LoggingDialogs : public zanto::ScriptedDialogs {
public:
    explicit LoggingDialogs(QString logFile) : logFile_(std::move(logFile)) {}
    zanto::BoxButton ShowBox(const zanto::BoxRequest &request) override {
        QFile log(logFile_);
        if (log.open(QIODevice::Append)) {
            QString line = request.caption + QLatin1Char('\t') + request.text;
            line.replace(QLatin1Char('\r'), QLatin1String("\\r"))
                .replace(QLatin1Char('\n'), QLatin1String("\\n"));
            log.write(line.toUtf8() + '\n');
        }
        return ScriptedDialogs::ShowBox(request);
    }

private:
    QString logFile_;
};

std::unique_ptr<zanto::Dialogs> MakeDialogs() {
    const QString logFile = qEnvironmentVariable("ZANTOWIZ_DIALOG_LOG");
    if (!logFile.isEmpty())
        return std::make_unique<LoggingDialogs>(logFile);
    return std::make_unique<zanto::QtDialogs>();
}

} // namespace

int main(int argc, char **argv) {
    using namespace zanto;
    WizApplication app(argc, argv);
    WizGlobalsInit(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1),
                   ScreenPixelsPerInch());
    // Claiming the name and listening are one step: of starts at the same moment, one goes on and
    // every other hands over to it (unless a property inspector is up: then no lookup is made).
    InstanceClaim instance(QStringLiteral("TFormStarting"));
    if (!instance.IsFirst() && FindRunningInstance(QStringLiteral("TFormStarting")) != -1) {
        instance.HandOver();
        return 0;
    }

    InstallDialogs(MakeDialogs());
    Wizard wizard;
    try {
        wizard.CreatePages();
    } catch (const ProgramExit &exit) {
        return exit.code;
    }
    wizard.FormStarting->ShowPage();
    // A later start asks this one to come to the front.
    QObject::connect(&instance, &InstanceClaim::activateRequested, &app,
                     [&wizard] { wizard.BringToFront(); });
    app.exec();
    CurrentDialogs().CloseHelp();
    return 0;
}
