#include "Order.h"

#include "Define.h"
#include "Wizard.h"

namespace zanto {

TFormOrderBMP::TFormOrderBMP(Wizard &wizard, WizGlobals &globals)
    : TFormTemplate(wizard, globals, QStringLiteral("TFormOrderBMP"), 4) {}

void TFormOrderBMP::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("ORDER"));
}

void TFormOrderBMP::FormClose(CloseAction &action) {
    action = CloseAction::None;
    wizard_.FormDefine->ReturnHere();
    hide();
}

void TFormOrderBMP::SpeedButtonExitClick() {
    close();
}

void TFormOrderBMP::OpenSequence(const QString &saverDir, const QString &sequenceName) {
    SaverDir = saverDir;
    SequenceName = sequenceName;
    ShowPage();
}

} // namespace zanto
