#pragma once
// The new saver page: makes a saver project from a name and a comment.
#include "Template.h"

namespace zanto {

class TFormNew : public TFormTemplate {
    Q_OBJECT
public:
    TFormNew(Wizard &wizard, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    // Empties the fields and shows the page.
    void ShowBlank();
};

} // namespace zanto
