#include "CopyDir.h"

#include "WizGlobals.h"

namespace zanto {

TFormCopyDir::TFormCopyDir(Wizard &wizard) : TFormTemplate(wizard, QStringLiteral("TFormCopyDir"), 0) {}

void TFormCopyDir::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("COPYDIR"));
}

void TFormCopyDir::FormClose(CloseAction &action) {
    action = CloseAction::None;
}

void TFormCopyDir::SpeedButtonExitClick() {
    if (AskYesNo(MsgSure, MsgStopIt))
        KeepCopying = false;
}

} // namespace zanto
