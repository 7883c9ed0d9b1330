#pragma once
// The install page: installs a saver project into the Windows folder, optionally as the active
// screen saver, or copies it to a folder the user chooses (spread over disks on a removable drive).
#include "Template.h"

#include <QComboBox>
#include <QLineEdit>

namespace zanto {

class TFormInstall : public TFormTemplate {
    Q_OBJECT
public:
    TFormInstall(Navigator &navigator, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void SpeedButtonExitClick() override;

    // Lists the saver projects in store order, chooses the first with its comment, shows the page.
    void ShowSavers();
    // The user chose another project: shows its comment.
    void ComboBoxSaverNameClick();
    // Installs the chosen project into the Windows folder.
    void SpeedButtonWindowsClick();
    // Copies the chosen project into a folder picked on the target folder page.
    void SpeedButtonDiskClick();
    // Makes the installed saver the system's screen saver and the one the desktop's screen saver
    // hosts show, and tells which do.
    void ActivateInWindows();

private:
    // Copies the project's two parts into `target` and `pictureTarget` as one transaction; false
    // when a step did not complete (stopped, declined, did not fit, disk given up), and then the
    // files of both steps are as they were (on a removable drive what reached a disk stays).
    bool CopyProject(const QString &name, const QString &target, const QString &pictureTarget);

    PageLabel *LabelName;
    QComboBox *ComboBoxSaverName;
    PageLabel *LabelComment;
    QLineEdit *EditComment;
    SpeedButton *SpeedButtonWindows;
    PageLabel *LabelWin;
    SpeedButton *SpeedButtonDisk;
    PageLabel *LabelDisk;
};

} // namespace zanto
