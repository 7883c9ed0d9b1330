// The main block of the wizard: the services and the program-wide state first, then the
// single-instance check, the pages and the message loop.
#include "CopyDir.h"
#include "Drives.h"
#include "Handler.h"
#include "Instance.h"
#include "LoggingDialogs.h"
#include "PictureBudget.h"
#include "PictureChild.h"
#include "QtDialogs.h"
#include "SaverStore.h"
#include "Template.h"
#include "WizApplication.h"
#include "WizError.h"
#include "WizGlobals.h"
#include "Wizard.h"

#include <QDBusConnection>
#include <QFileInfo>

#include <fontconfig/fontconfig.h>
#include <memory>
#include <thread>

namespace {

std::unique_ptr<zanto::Dialogs> MakeDialogs() {
    const QString logFile = qEnvironmentVariable("ZANTOWIZ_DIALOG_LOG");
    if (!logFile.isEmpty())
        return std::make_unique<zanto::LoggingDialogs>(logFile);
    return std::make_unique<zanto::QtDialogs>();
}

// The program's file as the application object will name it, found without one.
QString ProgramFileBeforeTheApplication() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

int main(int argc, char **argv) {
    using namespace zanto;
    // Started again as a picture decoder: nothing of the wizard runs.
    if (const std::optional<int> code = ServePictureDecodeIfAsked(argc, argv))
        return *code;
    const QStringList arguments = ArgumentsAsGiven(argc, argv);
    // The font configuration and the logo are read while the application connects to the display.
    // (No Qt object before the application: the thread that makes the first one counts as the main
    // thread.)
    std::thread fontConfiguration([] { FcInit(); });
    PrefetchLogo(ProgramFileBeforeTheApplication() + QStringLiteral(".BMP"));
    WizApplication app(argc, argv);
    // The accessibility bridge speaks over the session bus, whose connection can take as long as
    // making the start page: it is made on a thread meanwhile, not when the page names its controls.
    const std::jthread sessionBus([] { QDBusConnection::sessionBus(); });
    fontConfiguration.join();
    ApplyPictureBudget();
    // Claiming the name and listening are one step: of starts at the same moment, one goes on and
    // every other hands over to it (unless a property inspector is up: then no lookup is made). A
    // start that cannot hand over goes on as a wizard of its own.
    InstanceClaim instance(QStringLiteral("TFormStarting"));
    if (instance.Role() == InstanceRole::Later &&
        FindRunningInstance(QStringLiteral("TFormStarting")) != -1 && instance.HandOver())
        return 0;
    const std::unique_ptr<Dialogs> dialogs = MakeDialogs();
    SystemDrives drives;
    WizGlobals globals(*dialogs, drives);
    WizGlobalsInit(globals, QCoreApplication::applicationFilePath(), arguments, ScreenPixelsPerInch());
    app.SpeakLanguage(globals.Language);

    Wizard wizard(globals);
    // What a crash of an earlier run left half done is put right by the first start only (another
    // wizard may be in the middle of an install), before any page that works on savers exists.
    if (instance.Role() == InstanceRole::First)
        wizard.RunBeforeOtherPages([&globals] {
            CleanUpAfterCrash(globals.SaverRoot, globals.WinDir, TFormCopyDir::InstallRegister(),
                              {RegistryFile(), globals.SaverHosts.settingsFile});
        });
    try {
        wizard.CreateStartPage();
    } catch (const ProgramExit &exit) {
        return exit.code;
    }
    // The start page shows first; the pages behind it are made once it has been drawn.
    wizard.CreateOtherPagesAfterFirstPaint();
    wizard.ShowStart();
    // A folder of another user where the claim should lie: said once the start page shows.
    if (const QString refused = instance.RefusedFolder(); !refused.isEmpty())
        ShowErrorReport(*dialogs, FillPlaceholders(globals.MsgInstanceFolder, {refused}));
    // A later start asks this one to come to the front.
    QObject::connect(&instance, &InstanceClaim::activateRequested, &app,
                     [&wizard] { wizard.BringToFront(); });
    const int code = QApplication::exec();
    dialogs->CloseHelp();
    return code;
}
