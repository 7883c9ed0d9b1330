#pragma once
// The picture order page: moves the pictures of one sequence up and down and removes them from
// it, with a preview of the selected picture, and gives the selected picture a caption of the
// user's own words. Picture files are never deleted here. The changes are written when the page
// is left and the user agrees.
#include "Template.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace zanto {

class TFormOrderBMP : public TFormTemplate {
    Q_OBJECT
public:
    TFormOrderBMP(Navigator &navigator, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    // Opens the page on one sequence of the project in `saverDir`.
    void OpenSequence(const QString &saverDir, const QString &sequenceName);
    // Reads the sequence's pictures into the list.
    void LoadPictures();
    // Previews the selected picture; a missing file leaves the preview as it was.
    void ListBoxBitmapsClick();
    // Writes the list as the sequence's pictures and shows the Done notice.
    void SavePictures();

    void SpeedButtonUpClick();
    void SpeedButtonDownClick();
    void SpeedButtonDeleteClick();

    QString SaverDir;
    QString SequenceName;
    QString SeqFile;
    // How many pictures the list held right after it was read at opening.
    int LoadedCount = 0;
    // Set by every move or removal since the opening or the last save.
    bool Changed = false;

private:
    // Exchanges the rows `upper` and `upper` + 1 and selects `select`.
    void ExchangeRows(int upper, int select);
    void SelectRow(int row);
    // Puts the selected picture's own words into the caption field.
    void ShowCaptionOfRow();

    QListWidget *ListBoxBitmaps;
    SpeedButton *SpeedButtonUp;
    SpeedButton *SpeedButtonDown;
    PageLabel *LabelUpDown;
    QFrame *PanelFrame;
    QLabel *ImageFrame;
    SpeedButton *SpeedButtonDelete;
    PageLabel *LabelDelete;
    QLineEdit *EditCaption;
};

} // namespace zanto
