#pragma once
// The install page: installs a saver project into Windows or copies it to a folder.
#include "Template.h"

namespace zanto {

class TFormInstall : public TFormTemplate {
    Q_OBJECT
public:
    TFormInstall(Wizard &wizard, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    // Lists the saver projects and shows the page.
    void ShowSavers();
};

} // namespace zanto
