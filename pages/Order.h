#pragma once
// The picture order page: puts the pictures of one sequence into another order (dragged, moved with
// the arrows or the keys or to a place typed in, several at once, or sorted by date or name) and
// removes them from it, with a preview of the selected picture, and gives the selected picture a
// caption of the user's own words. Picture files are never deleted here. The changes are written
// when the page is left and the user agrees. Every move is one step: no other input runs inside it.
#include "PictureListView.h"
#include "PictureMoves.h"
#include "PreviewWatch.h"
#include "Template.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QSpinBox>
#include <memory>

#include "PictureBudget.h"

namespace zanto {

class PictureListModel;
class PictureLoader;

class TFormOrderBMP : public TFormTemplate {
    Q_OBJECT
public:
    TFormOrderBMP(Navigator &navigator, WizGlobals &globals);
    ~TFormOrderBMP() override;
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    // Opens the page on one sequence of the project in `saverDir`.
    void OpenSequence(const QString &saverDir, const QString &sequenceName);
    // Reads the sequence's pictures into the list.
    void LoadPictures();
    // Previews the selected picture, read off the window thread; a missing file leaves the preview
    // as it was.
    void ListBoxBitmapsClick();
    // Writes the list as the sequence's pictures and shows the Done notice.
    void SavePictures();

    void SpeedButtonUpClick();
    void SpeedButtonDownClick();
    void SpeedButtonDeleteClick();
    // Moves the selected pictures to the top or the bottom of the list.
    void MoveToTop();
    void MoveToBottom();
    // Moves the selected pictures so that they stand before the row `before`.
    void DropBefore(int before);
    // Moves the selected pictures so that the first of them stands at `place` (1 is the top; a
    // place past the end puts them at the bottom).
    void MoveToPlace(int place);
    // Moves the selected pictures to the place typed into the place field.
    void SpeedButtonPlaceClick();
    // Sorts the whole sequence by the date each photo was taken (pictures without a date last) or by
    // name (numbers in names by their value); equal ones keep their order.
    void SortByDate();
    void SortByName();
    // Plays the sequence alone, full screen, from the selected picture (from its first without a
    // selection). Changes not saved yet are offered for saving first; kept unsaved, the saved order
    // plays, from the selected picture's place in it.
    void SpeedButtonPlayClick();

    // Whether the preview waits for a picture being read.
    bool PreviewReading() const { return previewRead_ != nullptr; }
    // The pictures of the list in order.
    QStringList Pictures() const;

    QString SaverDir;
    QString SequenceName;
    QString SeqFile;
    // How many pictures the list held right after it was read at opening.
    int LoadedCount = 0;
    // Set by every move or removal since the opening or the last save.
    bool Changed = false;

private:
    // Applies a new order of the rows in one step, the moved rows staying selected.
    void Reorder(const RowOrder &order);
    void SelectRow(int row);
    bool HasSelection() const;
    // Shows the selected picture; with none selected, or its file missing, `hideOtherwise` hides the
    // preview instead of keeping the last one.
    void PreviewSelection(bool hideOtherwise);
    // Puts the selected picture's own words into the caption field and its place into the place
    // field; both answer only while a picture is selected.
    void ShowRowFields();

    PictureListModel *pictures_;
    PictureListView *ListBoxBitmaps;
    SpeedButton *SpeedButtonUp;
    SpeedButton *SpeedButtonDown;
    SpeedButton *SpeedButtonSort;
    SpeedButton *SpeedButtonPlay;
    PageLabel *LabelUpDown;
    QFrame *PanelFrame;
    QLabel *ImageFrame;
    SpeedButton *SpeedButtonDelete;
    PageLabel *LabelDelete;
    QLineEdit *EditCaption;
    // Says, under the caption field, when the sequence's caption does not show own words.
    QLabel *LabelWordsHint;
    PageLabel *LabelPlace;
    QSpinBox *SpinEditPlace;
    SpeedButton *SpeedButtonPlace;
    PictureLoader *previewLoader_;
    PreviewWatch *previewWatch_;
    // The pictures as the sequence file holds them: as read at opening or last saved.
    QStringList savedPictures_;
    std::shared_ptr<DecodeStop> previewRead_;
    // The row whose picture the preview was last asked for.
    QPersistentModelIndex previewed_;
    QString wordsNotShown_; // the hint under the caption field
};

} // namespace zanto
