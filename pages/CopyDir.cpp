#include "CopyDir.h"

#include "WizGlobals.h"

namespace zanto {

TFormCopyDir::TFormCopyDir(Wizard &wizard, WizGlobals &globals)
    : TFormTemplate(wizard, globals, QStringLiteral("TFormCopyDir"), 0) {}

void TFormCopyDir::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("COPYDIR"));
}

void TFormCopyDir::FormClose(CloseAction &action) {
    action = CloseAction::None;
}

void TFormCopyDir::SpeedButtonExitClick() {
    if (globals_.AskYesNo(globals_.MsgSure, globals_.MsgStopIt))
        KeepCopying = false;
}

} // namespace zanto
