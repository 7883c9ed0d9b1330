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

int main(int argc, char **argv) {
    using namespace zanto;
    WizApplication app(argc, argv);
    WizGlobalsInit(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1),
                   ScreenPixelsPerInch());
    if (ActivateRunningInstance(QStringLiteral("TFormStarting")))
        return 0;

    InstallDialogs(std::make_unique<QtDialogs>());
    Wizard wizard;
    try {
        wizard.CreatePages();
    } catch (const ProgramExit &exit) {
        return exit.code;
    }
    wizard.FormStarting->ShowPage();
    // Listening once the start page shows: a later start asks this one to come to the front.
    InstanceListener listener(QStringLiteral("TFormStarting"));
    QObject::connect(&listener, &InstanceListener::activateRequested, &app, [&wizard] { wizard.BringToFront(); });
    app.exec();
    CurrentDialogs().CloseHelp();
    return 0;
}
