#pragma once
// The target folder page: picks the drive and folder a project is copied to.
#include "Template.h"

namespace zanto {

class TFormDirSelect : public TFormTemplate {
    Q_OBJECT
public:
    TFormDirSelect(Wizard &wizard, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    // Shows the page to choose a folder.
    void OpenFor();
};

} // namespace zanto
