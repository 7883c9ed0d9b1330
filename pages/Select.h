#pragma once
// The saver selection page: lists the saver projects, shows the comment of the chosen one, and opens
// it on the definition page or deletes it.
#include "Template.h"

#include <QComboBox>
#include <QLineEdit>

namespace zanto {

class TFormSelectSaver : public TFormTemplate {
    Q_OBJECT
public:
    TFormSelectSaver(Navigator &navigator, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    // Lists the saver projects, chooses the first with its comment, and shows the page.
    void ShowSavers();
    // The user chose another project: shows its comment.
    void ComboBoxSaverNameClick();
    void SpeedButtonDefineClick();
    // Deletes the chosen project after asking, then lists the projects again.
    void SpeedButtonDelClick();

private:
    void ShowCommentOfChosen();

    QComboBox *ComboBoxSaverName;
    PageLabel *LabelSaverName;
    QLineEdit *EditComment;
    PageLabel *LabelComment;
    SpeedButton *SpeedButtonDefine;
    PageLabel *LabelDefine;
    SpeedButton *SpeedButtonDel;
    PageLabel *LabelDelete;
    QString delQuestion_; // "%s": the saver
};

} // namespace zanto
