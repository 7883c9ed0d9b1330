#include "Install.h"

#include "Starting.h"
#include "Wizard.h"

namespace zanto {

TFormInstall::TFormInstall(Wizard &wizard, WizGlobals &globals)
    : TFormTemplate(wizard, globals, QStringLiteral("TFormInstall"), 7) {}

void TFormInstall::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("INSTALL"));
}

void TFormInstall::FormClose(CloseAction &action) {
    action = CloseAction::None;
    ReturnTo(wizard_.FormStarting);
}

void TFormInstall::SpeedButtonExitClick() {
    close();
}

void TFormInstall::ShowSavers() {
    ShowPage();
}

} // namespace zanto
