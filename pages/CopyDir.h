#pragma once
// The copy engine page: copies a project's files and shows the progress.
#include "Template.h"

namespace zanto {

class TFormCopyDir : public TFormTemplate {
    Q_OBJECT
public:
    TFormCopyDir(Wizard &wizard, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    bool KeepCopying = false;
};

} // namespace zanto
