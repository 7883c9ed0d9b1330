#pragma once
// The saver selection page: lists the saver projects to open or delete one.
#include "Template.h"

namespace zanto {

class TFormSelectSaver : public TFormTemplate {
    Q_OBJECT
public:
    TFormSelectSaver(Wizard &wizard, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    // Lists the saver projects and shows the page.
    void ShowSavers();
};

} // namespace zanto
