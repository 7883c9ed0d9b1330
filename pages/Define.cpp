#include "Define.h"

#include "Starting.h"
#include "Wizard.h"

namespace zanto {

TFormDefine::TFormDefine(Wizard &wizard, WizGlobals &globals)
    : TFormTemplate(wizard, globals, QStringLiteral("TFormDefine"), 5) {}

void TFormDefine::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("DEFINE"));
}

void TFormDefine::FormClose(CloseAction &action) {
    action = CloseAction::None;
    ReturnTo(CallerPage ? CallerPage : wizard_.FormStarting);
}

void TFormDefine::SpeedButtonExitClick() {
    close();
}

void TFormDefine::OpenSaver(TFormTemplate *caller, const QString &projectName) {
    CallerPage = caller;
    SaverName = projectName;
    ShowPage();
}

void TFormDefine::ReturnHere() {
    ShowPage();
}

} // namespace zanto
