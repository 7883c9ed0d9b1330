#pragma once
// The start page: the wizard's main menu and main window. New, Edit and Install open the three task
// pages; Quit and closing the window end the program.
#include "Template.h"

namespace zanto {

class TFormStarting : public TFormTemplate {
    Q_OBJECT
public:
    TFormStarting(Navigator &navigator, WizGlobals &globals);
    void FormCreate() override;

    void SpeedButtonNewClick();
    void SpeedButtonEditClick();
    void SpeedButtonInstallClick();

protected:
    // The page opens on New, the top of its column.
    QWidget *FirstFocus() override { return SpeedButtonNew; }

private:
    SpeedButton *SpeedButtonNew;
    PageLabel *LabelNew;
    SpeedButton *SpeedButtonEdit;
    PageLabel *LabelEdit;
    SpeedButton *SpeedButtonInstall;
    PageLabel *LabelInstall;
};

} // namespace zanto
