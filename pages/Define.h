#pragma once
// The saver definition page: the home of one open saver project. Its comment, its sequences (a new
// name makes a new one) handed on to the sequence action page, and the preview of the saver.
#include "Template.h"

#include <QComboBox>
#include <QLineEdit>

class QTimer;

namespace zanto {

class TFormDefine : public TFormTemplate {
    Q_OBJECT
public:
    TFormDefine(Navigator &navigator, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    // Opens a project; `caller` is shown again when this page closes.
    void OpenSaver(TFormTemplate *caller, const QString &projectName);
    // Shows the page again after a sequence page closes, with the list of sequences read anew.
    void ReturnHere();

    // Fills the list with the sequences of the project, the first one chosen.
    void LoadSequenceList();
    // Writes the list, whose top entry is the new name, to the sequence file.
    void AddSequence(const QString &sequenceName);
    void EditCommentChange();
    // Goes on with the named sequence (adding it when new) on the sequence action page.
    void SpeedButtonEditClick();
    // Starts the project's saver full screen; the wizard takes the keyboard back when it ends.
    void SpeedButtonPlayClick();
    void PreviewWatchTick();

    TFormTemplate *CallerPage = nullptr;
    QString SaverName;
    QString ProjectDir;
    bool CommentChanged = false;
    // The running preview's process id; 0 when none is watched.
    qint64 PreviewProcess = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SaveCommentWhenChanged();
    void ShowSaverName();

    QLineEdit *EditComment;
    PageLabel *LabelComment;
    QComboBox *ComboBoxSelect;
    PageLabel *LabelSelect;
    SpeedButton *SpeedButtonEdit;
    PageLabel *LabelEdit;
    SpeedButton *SpeedButtonPlay;
    PageLabel *LabelPlay;
    QTimer *previewWatch_;
    QString TitleText;
};

} // namespace zanto
