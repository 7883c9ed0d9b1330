#pragma once
// The sequence action page: the crossroads for one sequence of a saver project. From here the
// sequence is edited, its pictures reordered, previewed alone, or the sequence deleted.
#include "PreviewWatch.h"
#include "Template.h"

#include <QLineEdit>

namespace zanto {

class TFormSelAction : public TFormTemplate {
    Q_OBJECT
public:
    TFormSelAction(Navigator &navigator, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    // Opens the page on one sequence of the project in `saverDir` (the name as the caller holds it).
    void OpenSequence(const QString &saverDir, const QString &sequenceName);

    void SpeedButtonEditClick();
    void SpeedButtonOrderClick();
    void SpeedButtonDeleteClick();
    // Plays this sequence alone, full screen, from its first picture.
    void SpeedButtonPlayClick();

    QString SaverDir;
    QString SequenceName;

private:
    QLineEdit *EditName;
    PageLabel *LabelName;
    SpeedButton *SpeedButtonEdit;
    PageLabel *LabelEdit;
    SpeedButton *SpeedButtonDelete;
    PageLabel *LabelDelete;
    SpeedButton *SpeedButtonOrder;
    PageLabel *LabelOrder;
    SpeedButton *SpeedButtonPlay;
    PreviewWatch *previewWatch_;
    QString delQuestion_; // "%s": the sequence
};

} // namespace zanto
