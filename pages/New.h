#pragma once
// The new saver page: makes a saver project from a name and a comment, or reopens the project of
// that name, and hands it to the definition page.
#include "Template.h"

#include <QLineEdit>

namespace zanto {

class TFormNew : public TFormTemplate {
    Q_OBJECT
public:
    TFormNew(Navigator &navigator, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    // Empties the fields and shows the page.
    void ShowBlank();

    // Key rules, run for every typed character before the field takes it; a key set to 0 is dropped.
    void EditSaverNameKeyPress(char16_t &key);
    void EditCommentKeyPress(char16_t &key);
    // Makes or reopens the project named in the name field and opens it on the definition page.
    void SpeedButtonDefineClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *EditSaverName;
    PageLabel *LabelSaverName;
    QLineEdit *EditComment;
    PageLabel *LabelComment;
    SpeedButton *SpeedButtonDefine;
    PageLabel *LabelDefine;
};

} // namespace zanto
