#include "QtDialogs.h"

#include "Controls.h"
#include "PicturePreview.h"
#include "WizError.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QTreeView>
#include <QUrl>

namespace zanto {

namespace {

struct ButtonKind {
    BoxButton button;
    QMessageBox::StandardButton standard;
};

// Read in both directions by ShowBox: from the request's flags to Qt's buttons, and from the
// clicked button back to the flag.
constexpr ButtonKind ButtonKinds[] = {
    {BoxOk, QMessageBox::Ok},         {BoxYes, QMessageBox::Yes},     {BoxNo, QMessageBox::No},
    {BoxAbort, QMessageBox::Abort},   {BoxRetry, QMessageBox::Retry}, {BoxIgnore, QMessageBox::Ignore},
    {BoxCancel, QMessageBox::Cancel},
};

QMessageBox::Icon ToQtIcon(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Error:
        return QMessageBox::Critical;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The picture dialog's size: the side bar, the name, size, type and date columns read whole, the preview.
constexpr QSize PictureDialogSize(1180, 620);

// Makes every column as wide as its contents, and gives the room left over to the name column.
void FitColumns(QTreeView &details) {
    QHeaderView &header = *details.header();
    int used = 0;
    for (int column = 0; column < header.count(); ++column) {
        details.resizeColumnToContents(column);
        used += header.sectionSize(column);
    }
    // With columns adding up to 500 in a viewport 700 wide, the name column grows by 200; when
    // they already overflow, nothing is shrunk and the view scrolls.
    const int spare = details.viewport()->width() - used;
    if (spare > 0)
        header.resizeSection(0, header.sectionSize(0) + spare);
}

// The picture dialog. Open with files and folders chosen together (as Ctrl+A chooses them) takes
// the files and leaves the folders, instead of going into a folder and dropping the choice.
class PictureFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    QStringList Chosen() const { return chosen_.isEmpty() ? selectedFiles() : chosen_; }
    void TakeFolder() {
        chosen_ = {directory().absolutePath()};
        QDialog::accept();
    }
    void accept() override {
        const QStringList selected = selectedFiles();
        QStringList files = selected;
        files.removeIf([](const QString &path) { return QFileInfo(path).isDir(); });
        if (!files.isEmpty() && files.size() < selected.size()) {
            chosen_ = files;
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }

private:
    QStringList chosen_;
};

// The window that was active before a box takes the keyboard again when the box closes, also
// where no window manager does it.
void GiveFocusBack(QWidget *owner) {
    if (owner && owner->isVisible())
        owner->activateWindow();
}

} // namespace

QtDialogs::QtDialogs() = default;

QtDialogs::~QtDialogs() {
    // The help window has no parent to delete it, so it is removed here.
    CloseHelp();
}

BoxButton QtDialogs::ShowBox(const BoxRequest &request) {
    // Asked before the box opens, since the box itself is the active window while it runs.
    QWidget *owner = QApplication::activeWindow();
    QMessageBox box(ToQtIcon(request.icon), request.caption, request.text, QMessageBox::NoButton, owner);
    // Texts can hold file names or other words with markup characters; plain text shows them as
    // they are.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    if (request.systemModal)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    for (const ButtonKind &kind : ButtonKinds) {
        if (request.buttons & kind.button) {
            QPushButton *button = box.addButton(kind.standard);
            // Only a button that was added can be the default, so this is done while adding them.
            if (kind.button == request.defaultButton)
                box.setDefaultButton(button);
        }
    }
    box.exec();
    GiveFocusBack(owner);
    // If the clicked button matches no entry of the table, the loop falls through to BoxNoButton.
    const QMessageBox::StandardButton chosen = box.standardButton(box.clickedButton());
    for (const ButtonKind &kind : ButtonKinds) {
        if (kind.standard == chosen)
            return kind.button;
    }
    return BoxNoButton;
}

QStringList QtDialogs::OpenPictures(const OpenPicturesRequest &request) {
    QWidget *owner = QApplication::activeWindow();
    PictureFileDialog dialog(owner, request.title, request.folder);
    dialog.setObjectName("OpenPictureDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The filters read as they are given and match names in any letter case; the first is chosen.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    QStringList filters = {QStringLiteral("%1 (%2)").arg(request.filterName, request.filterPattern)};
    for (const PictureFilter &filter : request.moreFilters)
        filters.append(QStringLiteral("%1 (%2)").arg(filter.name, filter.patterns));
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    auto *preview = new PicturePreview(&dialog);
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    if (grid)
        grid->addWidget(preview, 1, grid->columnCount(), 1, 1);
    if (!request.wholeFolderText.isEmpty()) {
        auto *wholeFolder = new QPushButton(request.wholeFolderText, &dialog);
        wholeFolder->setObjectName("ButtonWholeFolder");
        wholeFolder->setAutoDefault(false);
        QObject::connect(wholeFolder, &QPushButton::clicked, &dialog, [&dialog] { dialog.TakeFolder(); });
        if (grid)
            grid->addWidget(wholeFolder, grid->rowCount(), 0, 1, 2, Qt::AlignLeft);
    }
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                     [preview](const QString &path) { preview->ShowFile(path); });
    // The details view, its columns as wide as their contents, beside the preview.
    dialog.setViewMode(QFileDialog::Detail);
    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (auto *files = details ? qobject_cast<QFileSystemModel *>(details->model()) : nullptr)
        QObject::connect(files, &QFileSystemModel::directoryLoaded, details,
                         [details] { FitColumns(*details); });
    if (const QScreen *screen = QApplication::primaryScreen()) {
        const QSize room = screen->availableGeometry().size();
        dialog.resize(std::min(PictureDialogSize.width(), room.width()),
                      std::min(PictureDialogSize.height(), room.height()));
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    GiveFocusBack(owner);
    return accepted ? dialog.Chosen() : QStringList();
}

QTextBrowser &QtDialogs::HelpWindow(const QString &helpFile) {
    // As a help viewer does, a missing help file is named in an error instead of a blank window.
    if (!QFileInfo(helpFile).isFile())
        throw WizError(FillPlaceholders(Texts().helpMissing, {helpFile}));
    if (!help_) {
        help_ = new QTextBrowser;
        help_->setObjectName("HelpViewer");
        help_->setAttribute(Qt::WA_DeleteOnClose, false);
        help_->setWindowTitle(Texts().helpTitle);
        help_->setOpenExternalLinks(false);
        // Escape closes the help window, as it closes any help window.
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), help_, help_.data(), &QWidget::close);
        escape->setObjectName("HelpEscape");
        const QRect screen = QApplication::primaryScreen()
                                 ? QApplication::primaryScreen()->availableGeometry()
                                 : QRect(0, 0, 1024, 768);
        help_->resize(std::min(760, screen.width()), std::min(640, screen.height()));
        help_->move(screen.center() - help_->rect().center());
    }
    const QUrl source = QUrl::fromLocalFile(QFileInfo(helpFile).absoluteFilePath());
    if (help_->source() != source)
        help_->setSource(source, QTextDocument::HtmlResource);
    return *help_;
}

void QtDialogs::ShowHelpContents(const QString &helpFile) {
    QTextBrowser &browser = HelpWindow(helpFile);
    browser.scrollToAnchor(QString());
    // The window may still stand at a topic from an earlier call, so it is put back to the top.
    browser.verticalScrollBar()->setValue(0);
    browser.show();
    browser.raise();
    browser.activateWindow();
}

void QtDialogs::ShowHelpTopic(const QString &helpFile, const QString &topic) {
    QTextBrowser &browser = HelpWindow(helpFile);
    // Shown before scrolling, so the topic is looked up in text laid out for the visible window.
    browser.show();
    browser.scrollToAnchor(topic);
    browser.raise();
    browser.activateWindow();
}

void QtDialogs::CloseHelp() {
    // Calling this with no help window open does nothing, so the destructor can call it after an
    // earlier CloseHelp.
    if (help_) {
        delete help_.data();
        help_.clear();
    }
}

} // namespace zanto
