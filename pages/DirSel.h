#pragma once
// The target folder page: the user picks a drive and opens a folder on it, may make a new folder on
// the way, and takes the open folder with Ok. PickFolder shows it and waits until it is left (Left),
// then gives the folder taken.
#include "Template.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <optional>

namespace zanto {

class TFormDirSelect : public TFormTemplate {
    Q_OBJECT
public:
    TFormDirSelect(Navigator &navigator, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    // Resets Folder and Accepted and shows the page; the lists show what they showed last time.
    void OpenFor();
    // Opens the page and waits, the pages answering, until it is left: Folder when it was left
    // with Ok, none otherwise.
    std::optional<QString> PickFolder();
    // Makes the folder named in EditName inside the open folder (nested names make nested folders).
    void SpeedButtonNewClick();
    // Takes the open folder.
    void SpeedButtonOkClick();

    // The folder taken with Ok: no final separator except for the root.
    QString Folder;
    // True when the page was last left with Ok.
    bool Accepted = false;

    // The open folder of the folder list (no final separator except for the root).
    QString OpenFolder() const { return openFolder_; }

signals:
    // The page was hidden: it was left, one way or another.
    void Left();

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Opens a folder in the folder list and shows its drive in the drive list. Raises an I/O error,
    // keeping the lists as they were, when the folder cannot be read.
    void OpenFolderInList(const QString &folder);
    void ShowFolderList();
    void ShowDriveOf(const QString &folder);
    void FillDriveList();
    void DriveComboBox1Change();
    void DirectoryListBox1Open();

    PageLabel *LabelDrive;
    QComboBox *DriveComboBox1;
    PageLabel *LabelFolders;
    QListWidget *DirectoryListBox1;
    PageLabel *LabelName;
    QLineEdit *EditName;
    SpeedButton *SpeedButtonNew;
    PageLabel *LabelNew;
    SpeedButton *SpeedButtonOk;
    PageLabel *LabelOk;
    QString openFolder_;
};

} // namespace zanto
