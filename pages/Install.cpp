/*
 * Lists the saver projects and copies the chosen one, either into the Windows folder or into a
 * picked folder. Both buttons take the name from the list, put up a guard that swaps the copy page
 * in, and hand the project's two folders to one CopyFolders call. Only a completed copy goes on to
 * a notice or to the activation. The guard lives to the end of the click handler, so the install
 * page returns after the notice, and also after a stopped copy or an exception.
 */
#include "Install.h"

#include "CopyEngine.h"
#include "PictureKinds.h"
#include "SaverHosts.h"
#include "SaverStore.h"
#include "SystemFolders.h"
#include "WindowsActivation.h"
#include "WizError.h"

#include <QDir>

namespace zanto {

namespace {
constexpr int RowStep = ButtonHeight + 9;
// From the project folder only these two files are copied; the pictures and the sequence file
// travel in the second step with masks of their own.
const QString EngineMasks = QStringLiteral("ZANTO.SCR;ZANTO.INI");

// Puts the install page back in front of the copy page when a copy ends, however it ends.
class CopyPageShown {
public:
    // The copy page comes up before the install page goes, so the program is not left without a
    // page between the two calls. The disk copy passes false and leaves the install page showing
    // behind.
    CopyPageShown(TFormTemplate &installPage, Navigator &navigator, bool hideInstallPage)
        : installPage_(installPage), navigator_(navigator) {
        navigator_.ShowCopyPage(true);
        if (hideInstallPage)
            installPage_.hide();
    }
    // Runs on every way out of a click handler, early returns and exceptions included. An error is
    // therefore reported with the install page already back, because unwinding ends before
    // RunHandler's catch block starts.
    ~CopyPageShown() {
        installPage_.ShowPage();
        navigator_.ShowCopyPage(false);
    }
    // A copy would switch the pages back a second time from its own destructor.
    CopyPageShown(const CopyPageShown &) = delete;
    CopyPageShown &operator=(const CopyPageShown &) = delete;

private:
    TFormTemplate &installPage_;
    Navigator &navigator_;
};
} // namespace

TFormInstall::TFormInstall(Navigator &navigator, WizGlobals &globals)
    : TFormTemplate(navigator, globals, QStringLiteral("TFormInstall"), 7),
      LabelName(new PageLabel("LabelName", 7, PanelContainer)),
      ComboBoxSaverName(new QComboBox(PanelContainer)),
      LabelComment(new PageLabel("LabelComment", 6, PanelContainer)),
      EditComment(new QLineEdit(PanelContainer)),
      SpeedButtonWindows(new SpeedButton("SpeedButtonWindows", 4, PanelContainer)),
      LabelWin(new PageLabel("LabelWin", 4, PanelContainer)),
      SpeedButtonDisk(new SpeedButton("SpeedButtonDisk", 5, PanelContainer)),
      LabelDisk(new PageLabel("LabelDisk", 5, PanelContainer)) {
    ComboBoxSaverName->setObjectName("ComboBoxSaverName");
    ComboBoxSaverName->setEditable(false);
    ComboBoxSaverName->setFocusPolicy(Qt::StrongFocus);
    EditComment->setObjectName("EditComment");
    EditComment->setReadOnly(true);
    EditComment->setFocusPolicy(Qt::StrongFocus);

    // From top to bottom in the order of the keyboard: the list, the comment, then the buttons.
    LabelName->setGeometry(16, 44, 120, 28);
    ComboBoxSaverName->setGeometry(140, 44, 327, 28);
    LabelComment->setGeometry(16, 76, 451, 22);
    EditComment->setGeometry(16, 98, 451, 28);
    SpeedButtonHelp->move(SpeedButtonHelp->x(), SpeedButtonExit->y() - RowStep);
    // Rows are stacked upwards from the exit row: help is one RowStep above it, disk two and
    // Windows three.
    LabelHelp->move(LabelHelp->x(), SpeedButtonHelp->y());
    PlaceRow(SpeedButtonDisk, LabelDisk, SpeedButtonHelp->y() - RowStep);
    PlaceRow(SpeedButtonWindows, LabelWin, SpeedButtonDisk->y() - RowStep);
    LabelName->SetLabelFor(ComboBoxSaverName);
    LabelName->setBuddy(ComboBoxSaverName);
    LabelComment->SetLabelFor(EditComment);
    setTabOrder(ComboBoxSaverName, EditComment);
    setTabOrder(EditComment, SpeedButtonWindows);
    setTabOrder(SpeedButtonWindows, SpeedButtonDisk);
    setTabOrder(SpeedButtonDisk, SpeedButtonHelp);
    setTabOrder(SpeedButtonHelp, SpeedButtonExit);

    OnClick(SpeedButtonWindows, &TFormInstall::SpeedButtonWindowsClick);
    OnClick(SpeedButtonDisk, &TFormInstall::SpeedButtonDiskClick);
    // QComboBox emits activated only for a choice the user makes, so code that sets the index has
    // to call ComboBoxSaverNameClick itself, as ShowSavers does.
    connect(ComboBoxSaverName, &QComboBox::activated, this,
            [this] { Handle([this] { ComboBoxSaverNameClick(); }); });
}

void TFormInstall::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("INSTALL"));
}

void TFormInstall::FormClose(CloseAction &action) {
    action = CloseAction::None;
    ReturnToStart();
}

void TFormInstall::SpeedButtonExitClick() {
    close();
}

// Both fields are emptied first, so with no projects no old comment remains, and the empty name
// makes both copy buttons return without doing anything.
void TFormInstall::ShowSavers() {
    ComboBoxSaverName->clear();
    EditComment->clear();
    ComboBoxSaverName->addItems(ListSaverProjects(globals_.SaverRoot));
    if (ComboBoxSaverName->count() > 0) {
        ComboBoxSaverName->setCurrentIndex(0);
        ComboBoxSaverNameClick();
    }
    ShowPage();
    ComboBoxSaverName->setFocus();
}

void TFormInstall::ComboBoxSaverNameClick() {
    EditComment->setText(
        ReadSaverComment(SaverSettingsFile(globals_.SaverRoot, ComboBoxSaverName->currentText())));
    // With the cursor at the start, a comment longer than the field shows its beginning; false
    // keeps the text unselected.
    EditComment->home(false);
}

// Both targets must end with a separator, as CopyStep asks. Any outcome other than Completed gives
// false, and the callers then return without a notice.
bool TFormInstall::CopyProject(const QString &name, const QString &target, const QString &pictureTarget) {
    // The pictures a saver shows, in every kind it keeps them, and its sequence file.
    const QString pictureMasks = (StoredPictureMasks() << SequenceFileName).join(QLatin1Char(';'));
    // The two steps are one install: a step that does not complete puts back both.
    return navigator_.CopyFolders({{ProjectFolder(globals_.SaverRoot, name), target, EngineMasks},
                                   {PictureFolder(globals_.SaverRoot, name), pictureTarget, pictureMasks}}) ==
           CopyOutcome::Completed;
}

void TFormInstall::SpeedButtonWindowsClick() {
    const QString name = ComboBoxSaverName->currentText().trimmed();
    if (name.isEmpty())
        return;
    const CopyPageShown shown(*this, navigator_, true);
    if (!CopyProject(name, globals_.WinDir, globals_.WinDir + PictureFolderName + QLatin1Char('/')))
        return;
    // Without activation the Done notice is the last step; with it, ActivateInWindows shows a
    // notice of its own instead.
    if (!globals_.ActualizeOnInstall) {
        globals_.ShowDone();
        return;
    }
    ActivateInWindows();
}

void TFormInstall::SpeedButtonDiskClick() {
    const QString name = ComboBoxSaverName->currentText().trimmed();
    if (name.isEmpty())
        return;
    // The folder is asked for before the guard exists, so leaving that page without a folder
    // starts no copy and only needs this page shown again.
    const std::optional<QString> folder = navigator_.PickTargetFolder();
    if (!folder) {
        ShowPage();
        return;
    }
    const CopyPageShown shown(*this, navigator_, false);
    // The picked folder has no final separator unless it is a root, where the added one makes two
    // in a row; hence the pass through CollapseBackslashes.
    if (!CopyProject(name, CollapseBackslashes(*folder + QLatin1Char('/')),
                     CollapseBackslashes(*folder + QLatin1Char('/') + PictureFolderName + QLatin1Char('/'))))
        return;
    globals_.ShowDone(FillPlaceholders(globals_.MsgSavedIn, {QDir::toNativeSeparators(*folder)}));
}

void TFormInstall::ActivateInWindows() {
    ActivateSaverInWindows(globals_.WinDir, RegistryFile());
    // On a Linux desktop the screen saver hosts show the installed saver too.
    const SaverHostsNotice notice =
        SaverHostsNoticeFor(globals_, ChooseSaverInHosts(globals_.SaverHosts, globals_.SaverPrograms,
                                                         globals_.WinDir + EngineFileName));
    // Thrown rather than shown here, so that the text appears in the general error report; the
    // copied files stay in place.
    if (notice.isError)
        throw WizError(notice.text);
    ProcessMessages();
    BoxRequest request;
    request.text = notice.text;
    request.buttons = BoxOk;
    request.icon = BoxIcon::None;
    globals_.dialogs.ShowBox(request);
    ProcessMessages();
}

} // namespace zanto
