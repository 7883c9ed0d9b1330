#pragma once
// The saver definition page: the sequences and comment of one saver project, and its preview.
#include "Template.h"

namespace zanto {

class TFormDefine : public TFormTemplate {
    Q_OBJECT
public:
    TFormDefine(Wizard &wizard, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    // Opens a project; `caller` is shown again when this page closes.
    void OpenSaver(TFormTemplate *caller, const QString &projectName);
    // Shows the page again after a sequence page closes.
    void ReturnHere();

    TFormTemplate *CallerPage = nullptr;
    QString SaverName;
};

} // namespace zanto
