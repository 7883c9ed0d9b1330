#pragma once
// The sequence editor page: the pictures, speed and method of one sequence.
#include "Template.h"

namespace zanto {

class TFormEdit : public TFormTemplate {
    Q_OBJECT
public:
    TFormEdit(Wizard &wizard, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    // Opens the page on one sequence of the project in `saverDir`.
    void OpenSequence(const QString &saverDir, const QString &sequenceName);

    QString SaverDir;
    QString SequenceName;
};

} // namespace zanto
