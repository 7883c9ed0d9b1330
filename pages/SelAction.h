#pragma once
// The sequence action page: edit, reorder or delete one sequence.
#include "Template.h"

namespace zanto {

class TFormSelAction : public TFormTemplate {
    Q_OBJECT
public:
    TFormSelAction(Wizard &wizard, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    // Opens the page on one sequence of the project in `saverDir`.
    void OpenSequence(const QString &saverDir, const QString &sequenceName);

    QString SaverDir;
    QString SequenceName;
};

} // namespace zanto
