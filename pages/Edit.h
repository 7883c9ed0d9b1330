#pragma once
// The sequence editor page: the pictures, speed and method of one sequence. Picked pictures are
// copied into the project's picture folder at once and appended; the speed (one for the project)
// and the method are stored by the save button, and so are the show options of the Show menu:
// shuffled order, caption, pan and zoom, and (for the whole saver) a different picture on each
// screen. The date a photo was taken is read as it is picked and kept with the picture.
// Pictures come from the picture dialog (files, or a whole folder with its subfolders) or are
// dropped onto the page from a file manager; a dropped or chosen folder gives its pictures in name
// order. The name field renames the sequence when it is saved.
#include "Dialogs.h"
#include "PictureFiles.h"
#include "RadioGroup.h"
#include "SequenceFile.h"
#include "Template.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <vector>

namespace zanto {

class TFormEdit : public TFormTemplate {
    Q_OBJECT
public:
    TFormEdit(Navigator &navigator, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    // Opens the page on one sequence of the project in `saverDir`.
    void OpenSequence(const QString &saverDir, const QString &sequenceName);
    // Reads the sequence from its file and shows it.
    void LoadSequence();
    // Chooses the method of an "Effect" value and the speed of a "Speed" number.
    void ShowSettings(const QString &effect, int speedNumber);
    // Writes the sequence, its method and the project speed, and shows the Done notice.
    void SaveSequence();

    void SpeedButtonSaveClick();
    void SpeedButtonBrowseBMPClick();
    // Copies the picked files, and the pictures of the picked folders, into the picture folder and
    // appends them.
    void PickPictures(const QStringList &paths);
    // The Show button's caption: its name and the options that are on.
    void ShowOptionsCaption();

    QString SaverDir;
    QString SequenceName;
    QString SeqFile;
    // The project's picture folder, which picked pictures are copied into.
    QString PictureDir;
    // Set when pictures were appended since the last load or save.
    bool Changed = false;
    // How long copying picked pictures runs before its progress dialog shows.
    int CopyProgressDelayMs = 500;
    // The name of the picture dialog's filter that shows every picture kind the wizard reads.
    QString AllPicturesText;
    // The folder of the last pick; the picture dialog opens there next time, also after a restart.
    QString LastPickFolder;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The name typed into the name field, when it differs from the sequence's name.
    bool NameChanged() const;
    // Copies the picked files into the picture folder, showing progress when it takes a while.
    // `stopped` tells whether the user stopped it.
    std::vector<PickedPicture> CopyPicked(const QStringList &files, bool &stopped);
    // The box that names pictures not appended (an error) or appended under new names (a notice),
    // one to a line.
    void ReportPictures(const QString &text, const QStringList &files, BoxIcon icon = BoxIcon::Error);
    // A box of its own: an error, or a notice with the program's title.
    void ShowNotice(const QString &text, BoxIcon icon);

    QLineEdit *EditName;
    // The show options as the menu shows them, and set from them.
    SequenceExtras ShowExtras() const;
    void ShowOptionsOf(const Sequence &sequence, const SaverSettings &saver);
    void AppendPicture(const QString &name, const PictureNote &note);

    QComboBox *ComboBoxBitmaps;
    SpeedButton *SpeedButtonBrowseBMP;
    PageLabel *LabelBmp;
    RadioGroup *RadioGroupSpeed;
    RadioGroup *RadioGroupMethod;
    SpeedButton *SpeedButtonShow;
    QMenu *MenuShow;
    QAction *ActionShuffle;
    QAction *ActionPanZoom;
    QActionGroup *CaptionGroup;
    std::vector<QAction *> ActionCaptions; // in the order of CaptionChoices
    QAction *ActionEachScreen;
    SpeedButton *SpeedButtonSave;
    // Texts of the progress window, the Show button and the renaming (section "EDIT").
    QString pickCount_, pickTimeLeft_, pickStopped_, wholeFolder_, folderCut_, showOn_, nameTaken_;
    QStringList optionWords_; // shuffle, pan and zoom, each screen, then the captions, in that order
    bool copying_ = false;
};

} // namespace zanto
