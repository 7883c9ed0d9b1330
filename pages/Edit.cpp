#include "Edit.h"

#include "Define.h"
#include "Wizard.h"

namespace zanto {

TFormEdit::TFormEdit(Wizard &wizard, WizGlobals &globals)
    : TFormTemplate(wizard, globals, QStringLiteral("TFormEdit"), 3) {}

void TFormEdit::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("EDIT"));
}

void TFormEdit::FormClose(CloseAction &action) {
    action = CloseAction::None;
    wizard_.FormDefine->ReturnHere();
    hide();
}

void TFormEdit::SpeedButtonExitClick() {
    close();
}

void TFormEdit::OpenSequence(const QString &saverDir, const QString &sequenceName) {
    SaverDir = saverDir;
    SequenceName = sequenceName;
    ShowPage();
}

} // namespace zanto
