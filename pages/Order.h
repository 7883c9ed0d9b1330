#pragma once
// The picture order page: reorders and removes the pictures of one sequence.
#include "Template.h"

namespace zanto {

class TFormOrderBMP : public TFormTemplate {
    Q_OBJECT
public:
    TFormOrderBMP(Wizard &wizard, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    // Opens the page on one sequence of the project in `saverDir`.
    void OpenSequence(const QString &saverDir, const QString &sequenceName);

    QString SaverDir;
    QString SequenceName;
};

} // namespace zanto
