#include "Select.h"

#include "Starting.h"
#include "Wizard.h"

namespace zanto {

TFormSelectSaver::TFormSelectSaver(Wizard &wizard, WizGlobals &globals)
    : TFormTemplate(wizard, globals, QStringLiteral("TFormSelectSaver"), 0) {}

void TFormSelectSaver::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("SELECT"));
}

void TFormSelectSaver::FormClose(CloseAction &action) {
    action = CloseAction::None;
    ReturnTo(wizard_.FormStarting);
}

void TFormSelectSaver::SpeedButtonExitClick() {
    close();
}

void TFormSelectSaver::ShowSavers() {
    ShowPage();
}

} // namespace zanto
