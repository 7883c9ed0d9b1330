#include "New.h"

#include "Starting.h"
#include "Wizard.h"

namespace zanto {

TFormNew::TFormNew(Wizard &wizard, WizGlobals &globals)
    : TFormTemplate(wizard, globals, QStringLiteral("TFormNew"), 2) {}

void TFormNew::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("NEW"));
}

void TFormNew::FormClose(CloseAction &action) {
    action = CloseAction::None;
    ReturnTo(wizard_.FormStarting);
}

void TFormNew::SpeedButtonExitClick() {
    close();
}

void TFormNew::ShowBlank() {
    ShowPage();
}

} // namespace zanto
