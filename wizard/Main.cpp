// The main block of the wizard: the services and the program-wide state first, then the
// single-instance check, the pages and the message loop.
#include "Drives.h"
#include "Instance.h"
#include "LoggingDialogs.h"
#include "QtDialogs.h"
#include "Starting.h"
#include "WizApplication.h"
#include "WizError.h"
#include "WizGlobals.h"
#include "Wizard.h"

#include <memory>

namespace {

std::unique_ptr<zanto::Dialogs> MakeDialogs() {
    const QString logFile = qEnvironmentVariable("ZANTOWIZ_DIALOG_LOG");
    if (!logFile.isEmpty())
        return std::make_unique<zanto::LoggingDialogs>(logFile);
    return std::make_unique<zanto::QtDialogs>();
}

} // namespace

int main(int argc, char **argv) {
    using namespace zanto;
    const QStringList arguments = ArgumentsAsGiven(argc, argv);
    WizApplication app(argc, argv);
    const std::unique_ptr<Dialogs> dialogs = MakeDialogs();
    SystemDrives drives;
    WizGlobals globals(*dialogs, drives);
    WizGlobalsInit(globals, QCoreApplication::applicationFilePath(), arguments, ScreenPixelsPerInch());
    if (ActivateRunningInstance(QStringLiteral("TFormStarting")))
        return 0;

    Wizard wizard(globals);
    try {
        wizard.CreatePages();
    } catch (const ProgramExit &exit) {
        return exit.code;
    }
    wizard.FormStarting->ShowPage();
    // Listening once the start page shows: a later start asks this one to come to the front.
    InstanceListener listener(QStringLiteral("TFormStarting"));
    QObject::connect(&listener, &InstanceListener::activateRequested, &app,
                     [&wizard] { wizard.BringToFront(); });
    app.exec();
    dialogs->CloseHelp();
    return 0;
}
