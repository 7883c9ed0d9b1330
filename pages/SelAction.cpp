#include "SelAction.h"

#include "Define.h"
#include "Wizard.h"

namespace zanto {

TFormSelAction::TFormSelAction(Wizard &wizard, WizGlobals &globals)
    : TFormTemplate(wizard, globals, QStringLiteral("TFormSelAction"), 0) {}

void TFormSelAction::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("ACTION"));
}

void TFormSelAction::FormClose(CloseAction &action) {
    action = CloseAction::None;
    wizard_.FormDefine->ReturnHere();
    hide();
}

void TFormSelAction::SpeedButtonExitClick() {
    close();
}

void TFormSelAction::OpenSequence(const QString &saverDir, const QString &sequenceName) {
    SaverDir = saverDir;
    SequenceName = sequenceName;
    ShowPage();
}

} // namespace zanto
