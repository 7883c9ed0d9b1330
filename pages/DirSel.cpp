#include "DirSel.h"

namespace zanto {

TFormDirSelect::TFormDirSelect(Wizard &wizard, WizGlobals &globals)
    : TFormTemplate(wizard, globals, QStringLiteral("TFormDirSelect"), 8) {}

void TFormDirSelect::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("SELECTDIR"));
}

void TFormDirSelect::FormClose(CloseAction &action) {
    action = CloseAction::None;
    hide();
}

void TFormDirSelect::SpeedButtonExitClick() {
    close();
}

void TFormDirSelect::OpenFor() {
    ShowPage();
}

} // namespace zanto
