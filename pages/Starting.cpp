/*
 * Runs the main menu: it stacks three buttons above the template's own two and ties each to a
 * navigator call that opens a task page. The exit click is not overridden here, so the template's
 * version applies and ends the program.
 */
#include "Starting.h"

namespace zanto {

TFormStarting::TFormStarting(Navigator &navigator, WizGlobals &globals)
    : TFormTemplate(navigator, globals, QStringLiteral("TFormStarting"), 0),
      SpeedButtonNew(new SpeedButton("SpeedButtonNew", 4, PanelContainer)),
      LabelNew(new PageLabel("LabelNew", 4, PanelContainer)),
      SpeedButtonEdit(new SpeedButton("SpeedButtonEdit", 5, PanelContainer)),
      LabelEdit(new PageLabel("LabelEdit", 5, PanelContainer)),
      SpeedButtonInstall(new SpeedButton("SpeedButtonInstall", 6, PanelContainer)),
      LabelInstall(new PageLabel("LabelInstall", 6, PanelContainer)) {
    // One column from top to bottom: New, Edit, Install, then the template's Help and Quit.
    const int step = ButtonHeight + 12;
    // Help stands at y 247 and a step is 45 + 12 = 57, so Install lands at 190, Edit at 133 and
    // New at 76.
    const int helpY = SpeedButtonHelp->y();
    PlaceRow(SpeedButtonInstall, LabelInstall, helpY - step);
    PlaceRow(SpeedButtonEdit, LabelEdit, helpY - 2 * step);
    PlaceRow(SpeedButtonNew, LabelNew, helpY - 3 * step);
    setTabOrder(SpeedButtonNew, SpeedButtonEdit);
    setTabOrder(SpeedButtonEdit, SpeedButtonInstall);
    setTabOrder(SpeedButtonInstall, SpeedButtonHelp);
    setTabOrder(SpeedButtonHelp, SpeedButtonExit);

    OnClick(SpeedButtonNew, &TFormStarting::SpeedButtonNewClick);
    OnClick(SpeedButtonEdit, &TFormStarting::SpeedButtonEditClick);
    OnClick(SpeedButtonInstall, &TFormStarting::SpeedButtonInstallClick);
}

void TFormStarting::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("STARTING"));
}

// The menu hides only when the navigator returns true; otherwise it stays on screen, so the user
// is not left without a page. Edit and Install keep the same rule.
void TFormStarting::SpeedButtonNewClick() {
    if (navigator_.ShowNewSaver())
        hide();
}

void TFormStarting::SpeedButtonEditClick() {
    if (navigator_.ShowSaverSelection())
        hide();
}

void TFormStarting::SpeedButtonInstallClick() {
    if (navigator_.ShowInstall())
        hide();
}

} // namespace zanto
