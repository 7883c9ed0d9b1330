#include "DirSel.h"

#include "FolderList.h"
#include "Folders.h"
#include "SaverStore.h"
#include "WizError.h"

#include <QDir>
#include <QEventLoop>
#include <QFileIconProvider>
#include <QKeyEvent>

namespace zanto {

namespace {
constexpr int FieldWidth = 190;
// The list starts right of the fields: 16 + 190 + 10 = 216, and its width leaves 16 free at the
// right edge.
constexpr int ListLeft = 16 + FieldWidth + 10;
constexpr int ListWidth = PanelWidth - ListLeft - 16;
constexpr int NotReady = 21; // the system's "device not ready"
constexpr int Indent = 2;    // blanks per folder level

// Gives paths one spelling, so that roots can be compared and found as plain strings:
// "/media/usb/" becomes "/media/usb", while "/" stays "/". cleanPath leaves an empty path empty,
// and that becomes the root here.
QString WithoutFinalSeparator(const QString &folder) {
    QString path = QDir::cleanPath(folder);
    return path.isEmpty() ? QStringLiteral("/") : path;
}
} // namespace

TFormDirSelect::TFormDirSelect(Navigator &navigator, WizGlobals &globals)
    : TFormTemplate(navigator, globals, QStringLiteral("TFormDirSelect"), 8),
      LabelDrive(new PageLabel("LabelDrive", 6, PanelContainer)),
      DriveComboBox1(new QComboBox(PanelContainer)),
      LabelFolders(new PageLabel("LabelFolders", 7, PanelContainer)),
      DirectoryListBox1(new QListWidget(PanelContainer)),
      LabelName(new PageLabel("LabelName", 8, PanelContainer)), EditName(new QLineEdit(PanelContainer)),
      SpeedButtonNew(new SpeedButton("SpeedButtonNew", 5, PanelContainer)),
      LabelNew(new PageLabel("LabelNew", 5, PanelContainer)),
      SpeedButtonOk(new SpeedButton("SpeedButtonOk", 4, PanelContainer)),
      LabelOk(new PageLabel("LabelOk", 4, PanelContainer)),
      openFolder_(WithoutFinalSeparator(QDir::currentPath())) {
    DriveComboBox1->setObjectName("DriveComboBox1");
    DriveComboBox1->setEditable(false);
    DriveComboBox1->setFocusPolicy(Qt::StrongFocus);
    DirectoryListBox1->setObjectName("DirectoryListBox1");
    DirectoryListBox1->setFocusPolicy(Qt::StrongFocus);
    DirectoryListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    DirectoryListBox1->installEventFilter(this);
    EditName->setObjectName("EditName");
    EditName->setFocusPolicy(Qt::StrongFocus);

    // The drive, the new name and New at the left, the folders at the right, as tall as the room
    // allows; Ok, Help and Cancel in one row at the bottom, their labels kept as their descriptions.
    const int bottom = PanelHeight - 14 - ButtonHeight;
    const int gap = (PanelWidth - 32 - 3 * ButtonWidth) / 2;
    SpeedButtonExit->move(16, bottom);
    SpeedButtonHelp->move(16 + ButtonWidth + gap, bottom);
    SpeedButtonOk->setGeometry(16 + 2 * (ButtonWidth + gap), bottom, ButtonWidth, ButtonHeight);
    for (PageLabel *label : {LabelExit, LabelHelp, LabelOk})
        label->hide();
    LabelExit->SetLabelFor(SpeedButtonExit);
    LabelHelp->SetLabelFor(SpeedButtonHelp);
    LabelOk->SetLabelFor(SpeedButtonOk);
    LabelNew->SetLabelFor(SpeedButtonNew);
    LabelDrive->setGeometry(16, 40, FieldWidth, 20);
    DriveComboBox1->setGeometry(16, 60, FieldWidth, 26);
    LabelName->setGeometry(16, 90, FieldWidth, 38);
    EditName->setGeometry(16, 128, FieldWidth, 26);
    SpeedButtonNew->setGeometry(16, 160, ButtonWidth, ButtonHeight);
    LabelNew->setGeometry(16, 208, FieldWidth, bottom - 8 - 208);
    LabelNew->setWordWrap(true);
    LabelNew->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelFolders->setGeometry(ListLeft, 40, ListWidth, 38);
    DirectoryListBox1->setGeometry(ListLeft, 78, ListWidth, bottom - 4 - 78);
    DirectoryListBox1->setIconSize(QSize(16, 16)); // small icons: at least eight folders show
    LabelDrive->SetLabelFor(DriveComboBox1);
    LabelDrive->setBuddy(DriveComboBox1);
    LabelFolders->SetLabelFor(DirectoryListBox1);
    LabelFolders->setBuddy(DirectoryListBox1);
    LabelName->SetLabelFor(EditName);
    LabelName->setBuddy(EditName);
    setTabOrder(DriveComboBox1, DirectoryListBox1);
    setTabOrder(DirectoryListBox1, EditName);
    setTabOrder(EditName, SpeedButtonNew);
    setTabOrder(SpeedButtonNew, SpeedButtonOk);
    setTabOrder(SpeedButtonOk, SpeedButtonHelp);
    setTabOrder(SpeedButtonHelp, SpeedButtonExit);

    OnClick(SpeedButtonNew, &TFormDirSelect::SpeedButtonNewClick);
    OnClick(SpeedButtonOk, &TFormDirSelect::SpeedButtonOkClick);
    connect(DriveComboBox1, &QComboBox::activated, this,
            [this] { Handle([this] { DriveComboBox1Change(); }); });
    connect(DirectoryListBox1, &QListWidget::itemActivated, this,
            [this] { Handle([this] { DirectoryListBox1Open(); }); });
    // Enter in the name field makes the folder.
    connect(EditName, &QLineEdit::returnPressed, this, [this] { Handle([this] { SpeedButtonNewClick(); }); });

    FillDriveList();
    ShowFolderList();
    ShowDriveOf(openFolder_);
}

void TFormDirSelect::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("SELECTDIR"));
}

void TFormDirSelect::FormClose(CloseAction &action) {
    action = CloseAction::None;
    hide();
}

void TFormDirSelect::SpeedButtonExitClick() {
    // Set before close, as hiding the page emits Left and a listener may read the result right
    // then.
    Accepted = false;
    close();
}

void TFormDirSelect::OpenFor() {
    Folder.clear();
    Accepted = false;
    // Drives and folders may have come and gone since the page was last shown.
    FillDriveList();
    ShowFolderList();
    // Has to follow FillDriveList, which clears the combo box and with it the chosen drive.
    ShowDriveOf(openFolder_);
    ShowPage();
    DirectoryListBox1->setFocus();
}

std::optional<QString> TFormDirSelect::PickFolder() {
    OpenFor();
    if (isVisible()) {
        QEventLoop left;
        connect(this, &TFormDirSelect::Left, &left, &QEventLoop::quit);
        left.exec();
    }
    if (!Accepted)
        return std::nullopt;
    return Folder;
}

void TFormDirSelect::SpeedButtonNewClick() {
    const QString name = EditName->text().trimmed();
    if (name.isEmpty())
        return;
    const QString made = CollapseBackslashes(openFolder_ + QLatin1Char('/') + name + QLatin1Char('/'));
    ForceDirectories(made);
    EditName->clear();
    // The new folder is opened, so that Ok copies the saver into it; one that could not be made
    // leaves the list as it was.
    if (CanOpenFolder(WithoutFinalSeparator(made)))
        OpenFolderInList(made);
    else
        ShowFolderList();
}

void TFormDirSelect::SpeedButtonOkClick() {
    Folder = openFolder_;
    Accepted = true;
    close();
}

void TFormDirSelect::hideEvent(QHideEvent *event) {
    TFormTemplate::hideEvent(event);
    emit Left();
}

bool TFormDirSelect::eventFilter(QObject *watched, QEvent *event) {
    // Enter opens the highlighted folder (the list's own activation key may differ by style).
    if (watched == DirectoryListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Handle([this] { DirectoryListBox1Open(); });
            // The key is used up here; passed on, it could also fire itemActivated and open the
            // folder a second time.
            return true;
        }
    }
    return TFormTemplate::eventFilter(watched, event);
}

void TFormDirSelect::FillDriveList() {
    DriveComboBox1->clear();
    const QIcon driveIcon = QFileIconProvider().icon(QFileIconProvider::Drive);
    for (const Volume &volume : MountedVolumes()) {
        const QString shown = WithoutFinalSeparator(volume.root);
        // A volume "/media/usb/" named "USB" reads "/media/usb [USB]"; one without a name, or
        // named like its path, shows the path alone. Both values go into one arg call, so a "%1"
        // inside a path or name is not filled in again.
        const QString text = volume.name.isEmpty() || volume.name == shown
                                 ? shown
                                 : QStringLiteral("%1 [%2]").arg(shown, volume.name);
        DriveComboBox1->addItem(driveIcon, text, WithoutFinalSeparator(volume.root));
    }
}

// Finds the drive by its item data, not by the text, which may have the volume's name added. A
// root that is not in the list is appended, so there is a row to choose for any folder.
void TFormDirSelect::ShowDriveOf(const QString &folder) {
    const QString root = WithoutFinalSeparator(VolumeRootOf(folder));
    int at = DriveComboBox1->findData(root);
    if (at < 0) {
        DriveComboBox1->addItem(QFileIconProvider().icon(QFileIconProvider::Drive), root, root);
        at = DriveComboBox1->count() - 1;
    }
    DriveComboBox1->setCurrentIndex(at);
}

// Rebuilds the list from openFolder_: first the levels that lead to it, then its subfolders one
// step deeper. With the root "/media/usb" and "/media/usb/a/b" open, the rows are "/media/usb", "
// a" and "    b", and the subfolders follow with six blanks.
void TFormDirSelect::ShowFolderList() {
    DirectoryListBox1->clear();
    const QIcon folderIcon = QFileIconProvider().icon(QFileIconProvider::Folder);
    const QString root = WithoutFinalSeparator(VolumeRootOf(openFolder_));
    // The path from the drive's root down to the open folder, one row a level.
    QStringList levels{root};
    // What is left after the root: "/a/b" in the case of "/media/usb/a/b". Under the root "/" it
    // has no leading separator, and split with SkipEmptyParts copes with both forms.
    const QString below = openFolder_.mid(root.size());
    QString path = root;
    for (const QString &part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path = CollapseBackslashes(path + QLatin1Char('/') + part);
        levels.append(path);
    }
    int depth = 0;
    for (const QString &level : levels) {
        // The root row shows its whole path, the rows below it only the last part.
        const QString name = depth == 0 ? level : level.section(QLatin1Char('/'), -1);
        auto *item = new QListWidgetItem(folderIcon, QString(depth * Indent, QLatin1Char(' ')) + name);
        item->setData(Qt::UserRole, level);
        DirectoryListBox1->addItem(item);
        ++depth;
    }
    // Done before the subfolders are added, while the last row is still the open folder itself.
    DirectoryListBox1->setCurrentRow(DirectoryListBox1->count() - 1);
    for (const QString &name : ListSubfolders(openFolder_)) {
        auto *item = new QListWidgetItem(folderIcon, QString(depth * Indent, QLatin1Char(' ')) + name);
        item->setData(Qt::UserRole, CollapseBackslashes(openFolder_ + QLatin1Char('/') + name));
        DirectoryListBox1->addItem(item);
    }
}

void TFormDirSelect::OpenFolderInList(const QString &folder) {
    const QString path = WithoutFinalSeparator(folder);
    if (!CanOpenFolder(path)) {
        // The user's choice has already moved the combo box to the new drive; this moves it back
        // to the drive of the folder that stays open.
        ShowDriveOf(openFolder_);
        throw WizError(InOutErrorText(NotReady));
    }
    // Changed only after the check has passed, so a refused folder leaves openFolder_ untouched.
    openFolder_ = path;
    ShowFolderList();
    ShowDriveOf(openFolder_);
}

void TFormDirSelect::DriveComboBox1Change() {
    const QString root = DriveComboBox1->currentData().toString();
    // Choosing the current drive again keeps the open folder instead of jumping up to the drive's
    // root.
    if (root.isEmpty() || root == WithoutFinalSeparator(VolumeRootOf(openFolder_)))
        return;
    OpenFolderInList(root);
}

void TFormDirSelect::DirectoryListBox1Open() {
    QListWidgetItem *item = DirectoryListBox1->currentItem();
    if (item == nullptr)
        return;
    // The path is copied out of the item before the call, because ShowFolderList clears the list
    // and deletes the item.
    OpenFolderInList(item->data(Qt::UserRole).toString());
}

} // namespace zanto
