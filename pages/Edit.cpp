#include "Edit.h"

#include "Dialogs.h"
#include "FolderPictures.h"
#include "FontUtil.h"
#include "LastPick.h"
#include "PictureConversion.h"
#include "PictureDate.h"
#include "PictureFailureText.h"
#include "ProfileFile.h"
#include "SaverStore.h"
#include "SequenceFile.h"
#include "SystemFolders.h"
#include "WizError.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QUrl>

namespace zanto {

namespace {
constexpr int Margin = 16;
constexpr int InnerWidth = PanelWidth - 2 * Margin;
constexpr int NameLabelWidth = 84;
constexpr int ShowButtonWidth = 244;
// Where a picture's date and own words ride along with its row of the list.
constexpr int TakenRole = Qt::UserRole;
constexpr int WordsRole = Qt::UserRole + 1;
// Red is the lowest byte here: 0xFFFF00 is blue FF, green FF and red 00, a cyan. Read as RRGGBB it
// would be yellow.
constexpr std::uint32_t Aqua = 0xFFFF00;   // 0x00BBGGRR
constexpr std::uint32_t Silver = 0xC0C0C0; // 0x00BBGGRR

void PaintBackground(QWidget &control, QPalette::ColorRole role, std::uint32_t color) {
    QPalette palette = control.palette();
    palette.setColor(role, ColorFromRgbValue(color));
    control.setPalette(palette);
    control.setAutoFillBackground(true);
}

// The Show menu stays open while its options are switched on and off; another click outside or
// Escape closes it.
class StayOpenMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (Toggle(actionAt(event->position().toPoint())))
            return;
        QMenu::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override {
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && Toggle(activeAction()))
            return;
        QMenu::keyPressEvent(event);
    }

private:
    static bool Toggle(QAction *action) {
        if (action == nullptr || !action->isCheckable() || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    }
};

// Minutes and seconds, as "1:05".
QString MinutesAndSeconds(qint64 ms) {
    const qint64 seconds = (ms + 999) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

TFormEdit::TFormEdit(Navigator &navigator, WizGlobals &globals)
    : TFormTemplate(navigator, globals, QStringLiteral("TFormEdit"), 3),
      EditName(new QLineEdit(PanelContainer)), ComboBoxBitmaps(new QComboBox(PanelContainer)),
      SpeedButtonBrowseBMP(new SpeedButton("SpeedButtonBrowseBMP", 5, PanelContainer)),
      LabelBmp(new PageLabel("LabelBmp", 5, PanelContainer)),
      RadioGroupSpeed(new RadioGroup(QStringLiteral("RadioGroupSpeed"),
                                     {QStringLiteral("RadioButtonFast"), QStringLiteral("RadioButtonMedium"),
                                      QStringLiteral("RadioButtonSlow")},
                                     PanelContainer)),
      RadioGroupMethod(new RadioGroup(
          QStringLiteral("RadioGroupMethod"),
          {QStringLiteral("RadioButtonSpin"), QStringLiteral("RadioButtonRandom")}, PanelContainer)),
      SpeedButtonShow(new SpeedButton("SpeedButtonShow", 6, PanelContainer)),
      MenuShow(new StayOpenMenu(this)), ActionShuffle(MenuShow->addAction(QString())),
      ActionPanZoom(MenuShow->addAction(QString())), CaptionGroup(new QActionGroup(this)),
      ActionEachScreen(nullptr), SpeedButtonSave(new SpeedButton("SpeedButtonSave", 4, PanelContainer)) {
    // The show options: two switches, the caption (one of four), and the screens of the saver.
    MenuShow->setObjectName("MenuShow");
    ActionShuffle->setObjectName("ActionShuffle");
    ActionPanZoom->setObjectName("ActionPanZoom");
    MenuShow->addSection(QString())->setObjectName("SectionCaption");
    for (const CaptionChoice &choice : CaptionChoices) {
        QAction *action = MenuShow->addAction(QString());
        action->setObjectName(QStringLiteral("ActionCaption") + QLatin1String(choice.name));
        action->setData(int(choice.kind));
        action->setCheckable(true);
        CaptionGroup->addAction(action);
        ActionCaptions.push_back(action);
    }
    ActionCaptions.front()->setChecked(true);
    MenuShow->addSeparator();
    ActionEachScreen = MenuShow->addAction(QString());
    ActionEachScreen->setObjectName("ActionEachScreen");
    for (QAction *toggle : {ActionShuffle, ActionPanZoom, ActionEachScreen})
        toggle->setCheckable(true);
    SpeedButtonShow->setMenu(MenuShow);
    SpeedButtonShow->setPopupMode(QToolButton::InstantPopup);
    SpeedButtonShow->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *option : MenuShow->actions())
        connect(option, &QAction::toggled, this, [this] { ShowOptionsCaption(); });
    // Pictures and folders dropped from a file manager are picked as the dialog picks them.
    setAcceptDrops(true);

    EditName->setObjectName("EditName");
    EditName->setFocusPolicy(Qt::StrongFocus);
    PaintBackground(*EditName, QPalette::Base, Aqua);
    ComboBoxBitmaps->setObjectName("ComboBoxBitmaps");
    ComboBoxBitmaps->setEditable(false);
    ComboBoxBitmaps->setInsertPolicy(QComboBox::InsertAtBottom);
    ComboBoxBitmaps->setFocusPolicy(Qt::StrongFocus);
    PaintBackground(*RadioGroupSpeed, QPalette::Window, Silver);
    PaintBackground(*RadioGroupMethod, QPalette::Window, Silver);

    // The name with the help label before it; the exit label above the list; the browse row;
    // the two radio groups side by side; exit, save and help in one row at the bottom.
    LabelHelp->setGeometry(Margin, 44, NameLabelWidth, 26);
    EditName->installEventFilter(this);
    EditName->setGeometry(Margin + NameLabelWidth + 4, 44, InnerWidth - NameLabelWidth - ShowButtonWidth - 8,
                          26);
    SpeedButtonShow->setGeometry(Margin + InnerWidth - ShowButtonWidth, 44, ShowButtonWidth, 26);
    LabelExit->setGeometry(Margin, 74, InnerWidth, 22);
    ComboBoxBitmaps->setGeometry(Margin, 96, InnerWidth, 28);
    PlaceRow(SpeedButtonBrowseBMP, LabelBmp, 132);
    const int groupWidth = (InnerWidth - 11) / 2;
    RadioGroupSpeed->setGeometry(Margin, 186, groupWidth, 108);
    RadioGroupMethod->setGeometry(Margin + InnerWidth - groupWidth, 186, groupWidth, 108);
    const int bottom = PanelHeight - Margin - ButtonHeight;
    const int gap = (InnerWidth - 3 * ButtonWidth) / 2;
    SpeedButtonExit->move(Margin, bottom);
    SpeedButtonSave->setGeometry(Margin + ButtonWidth + gap, bottom, ButtonWidth, ButtonHeight);
    SpeedButtonHelp->move(Margin + 2 * (ButtonWidth + gap), bottom);
    LabelHelp->SetLabelFor(EditName);
    LabelExit->SetLabelFor(ComboBoxBitmaps);

    setTabOrder(EditName, SpeedButtonShow);
    setTabOrder(SpeedButtonShow, ComboBoxBitmaps);
    setTabOrder(ComboBoxBitmaps, SpeedButtonBrowseBMP);
    setTabOrder(SpeedButtonBrowseBMP, RadioGroupSpeed->Item(0));
    for (int i = 1; i < RadioGroupSpeed->Count(); ++i)
        setTabOrder(RadioGroupSpeed->Item(i - 1), RadioGroupSpeed->Item(i));
    setTabOrder(RadioGroupSpeed->Item(RadioGroupSpeed->Count() - 1), RadioGroupMethod->Item(0));
    for (int i = 1; i < RadioGroupMethod->Count(); ++i)
        setTabOrder(RadioGroupMethod->Item(i - 1), RadioGroupMethod->Item(i));
    setTabOrder(RadioGroupMethod->Item(RadioGroupMethod->Count() - 1), SpeedButtonExit);
    setTabOrder(SpeedButtonExit, SpeedButtonSave);
    setTabOrder(SpeedButtonSave, SpeedButtonHelp);

    OnClick(SpeedButtonSave, &TFormEdit::SpeedButtonSaveClick);
    OnClick(SpeedButtonBrowseBMP, &TFormEdit::SpeedButtonBrowseBMPClick);
}

void TFormEdit::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("EDIT"));
    // The radio groups' texts stand as they are in the catalogue: a "|" stays a "|".
    const ProfileFile texts(globals_.CatalogPath());
    const auto text = [&texts](const QString &key) {
        return texts.ReadString(QStringLiteral("EDIT"), key, QString());
    };
    RadioGroupSpeed->SetCaption(text("SpeedCaption"));
    RadioGroupSpeed->SetItemTexts({text("SpeedFast"), text("SpeedMedium"), text("SpeedSlow")});
    RadioGroupMethod->SetCaption(text("MethodCaption"));
    RadioGroupMethod->SetItemTexts({text("MethodSpin"), text("MethodRandom")});
    AllPicturesText = text("AllPictures");
    // The Show button is smaller than the page's buttons and stands in the name's row.
    ApplyFont(*SpeedButtonShow, globals_.DefaultFont);
    ActionShuffle->setText(text("ShowShuffle"));
    ActionPanZoom->setText(text("ShowPanZoom"));
    MenuShow->findChild<QAction *>(QStringLiteral("SectionCaption"))->setText(text("CaptionMenu"));
    for (size_t i = 0; i < ActionCaptions.size(); ++i)
        ActionCaptions[i]->setText(text(QStringLiteral("Caption") + QLatin1String(CaptionChoices[i].name)));
    ActionEachScreen->setText(text("ShowEachScreen"));
    MenuShow->setAccessibleName(SpeedButtonShow->text());
    pickCount_ = text("PickCount");
    pickTimeLeft_ = text("PickTimeLeft");
    pickStopped_ = PipeToLineBreak(text("PickStopped"));
    wholeFolder_ = text("WholeFolder");
    folderCut_ = PipeToLineBreak(text("FolderCut"));
    showOn_ = text("ShowOn");
    nameTaken_ = PipeToLineBreak(text("NameTaken"));
    optionWords_ = {text("ShortShuffle"), text("ShortPanZoom"), text("ShortEachScreen")};
    for (const CaptionChoice &choice : CaptionChoices)
        optionWords_.append(text(QStringLiteral("ShortCaption") + QLatin1String(choice.name)));
    ShowOptionsCaption();
}

void TFormEdit::ShowOptionsCaption() {
    if (optionWords_.isEmpty())
        return; // the texts are not read yet
    QStringList on;
    const QAction *toggles[] = {ActionShuffle, ActionPanZoom, ActionEachScreen};
    for (size_t i = 0; i < std::size(toggles); ++i)
        if (toggles[i]->isChecked())
            on.append(optionWords_[static_cast<qsizetype>(i)]);
    for (size_t i = 0; i < ActionCaptions.size(); ++i)
        if (ActionCaptions[i]->isChecked() && CaptionChoices[i].kind != CaptionKind::None)
            on.append(optionWords_[static_cast<qsizetype>(std::size(toggles) + i)]);
    const QString name = MenuShow->accessibleName();
    const QString full = on.isEmpty() ? name : FillPlaceholders(showOn_, {on.join(QStringLiteral(", "))});
    // As much as the button holds; the whole text as its tooltip and for a screen reader.
    const int room = SpeedButtonShow->width() - 12;
    SpeedButtonShow->setText(SpeedButtonShow->fontMetrics().elidedText(full, Qt::ElideRight, room));
    SpeedButtonShow->setToolTip(full);
    SpeedButtonShow->setAccessibleName(full);
}

void TFormEdit::FormClose(CloseAction &action) {
    action = CloseAction::None;
    if (copying_)
        return; // the page stays until the picked pictures are in
    if ((Changed || NameChanged()) && globals_.AskYesNo(globals_.MsgSeqChanged, globals_.MsgDoSave))
        SaveSequence();
    navigator_.ReturnToSaver();
    hide();
}

void TFormEdit::SpeedButtonExitClick() {
    close();
}

void TFormEdit::OpenSequence(const QString &saverDir, const QString &sequenceName) {
    Changed = false;
    SaverDir = saverDir;
    SequenceName = sequenceName;
    EditName->setText(sequenceName);
    EditName->setCursorPosition(0);
    SeqFile = SequenceFileIn(saverDir);
    PictureDir = PictureFolderIn(saverDir);
    LoadSequence();
    ShowPage();
    SpeedButtonBrowseBMP->setFocus();
}

void TFormEdit::LoadSequence() {
    if (Trimmed(SequenceName).isEmpty())
        return;
    ComboBoxBitmaps->clear();
    Sequence sequence;
    ReadSequence(SeqFile, SequenceName, sequence);
    for (qsizetype i = 0; i < sequence.pictures.size(); ++i)
        AppendPicture(sequence.pictures[i], sequence.notes[i]);
    if (ComboBoxBitmaps->count() > 0)
        ComboBoxBitmaps->setCurrentIndex(0);
    const SaverSettings saver = ReadSaverSettings(SeqFile);
    ShowSettings(sequence.effect, saver.speedValue);
    ShowOptionsOf(sequence, saver);
    Changed = false;
}

// Turns the stored effect and speed number into radio positions. An effect that does not map to
// Spin shows as Random. SaveSequence reads the positions back with the same numbering, so the two
// have to change together.
void TFormEdit::ShowSettings(const QString &effect, int speedNumber) {
    RadioGroupMethod->SetItemIndex(MethodFromEffect(effect) == Method::Spin ? 0 : 1);
    switch (SpeedFromValue(speedNumber)) {
    case Speed::Fast:
        RadioGroupSpeed->SetItemIndex(0);
        break;
    case Speed::Medium:
        RadioGroupSpeed->SetItemIndex(1);
        break;
    case Speed::Slow:
        RadioGroupSpeed->SetItemIndex(2);
        break;
    }
}

void TFormEdit::AppendPicture(const QString &name, const PictureNote &note) {
    ComboBoxBitmaps->addItem(name);
    // addItem appends, so the new picture is in the last row.
    const int row = ComboBoxBitmaps->count() - 1;
    ComboBoxBitmaps->setItemData(row, note.taken, TakenRole);
    ComboBoxBitmaps->setItemData(row, note.words, WordsRole);
}

void TFormEdit::ShowOptionsOf(const Sequence &sequence, const SaverSettings &saver) {
    ActionShuffle->setChecked(sequence.show.order == PictureOrder::Shuffled);
    ActionPanZoom->setChecked(sequence.show.motion == Motion::PanZoom);
    for (QAction *action : ActionCaptions)
        if (CaptionKind(action->data().toInt()) == sequence.show.caption)
            action->setChecked(true);
    ActionEachScreen->setChecked(saver.eachScreen);
}

SequenceExtras TFormEdit::ShowExtras() const {
    SequenceExtras extras;
    extras.show.order = ActionShuffle->isChecked() ? PictureOrder::Shuffled : PictureOrder::Listed;
    extras.show.motion = ActionPanZoom->isChecked() ? Motion::PanZoom : Motion::Still;
    if (const QAction *caption = CaptionGroup->checkedAction())
        extras.show.caption = CaptionKind(caption->data().toInt());
    extras.eachScreen = ActionEachScreen->isChecked();
    for (int i = 0; i < ComboBoxBitmaps->count(); ++i)
        extras.notes.append({ComboBoxBitmaps->itemData(i, TakenRole).toString(),
                             ComboBoxBitmaps->itemData(i, WordsRole).toString()});
    return extras;
}

bool TFormEdit::NameChanged() const {
    return !Trimmed(SequenceName).isEmpty() && Trimmed(EditName->text()) != Trimmed(SequenceName);
}

void TFormEdit::SaveSequence() {
    if (Trimmed(SequenceName).isEmpty())
        return;
    if (NameChanged()) {
        const QString name = Trimmed(EditName->text());
        RenameSequence(SeqFile, SequenceName, name, globals_.MsgBadSeqName, nameTaken_);
        SequenceName = name;
        EditName->setText(name);
    }
    QStringList pictures;
    for (int i = 0; i < ComboBoxBitmaps->count(); ++i)
        pictures.append(ComboBoxBitmaps->itemText(i));
    const Method method = RadioGroupMethod->ItemIndex() == 1 ? Method::Random : Method::Spin;
    const int speedItem = RadioGroupSpeed->ItemIndex();
    const Speed speed = speedItem == 1 ? Speed::Medium : speedItem == 2 ? Speed::Slow : Speed::Fast;
    zanto::SaveSequence(SeqFile, SequenceName, pictures, method, speed, ShowExtras());
    Changed = false;
    globals_.ShowDone();
}

void TFormEdit::SpeedButtonSaveClick() {
    SaveSequence();
}

void TFormEdit::SpeedButtonBrowseBMPClick() {
    OpenPicturesRequest request;
    // Every picture is offered first (kept compressed as they are copied), bitmaps alone second.
    request.filterName = AllPicturesText;
    request.filterPattern = ReadablePicturePatterns().join(QLatin1Char(' '));
    request.moreFilters = {{QStringLiteral("Bitmaps"), QStringLiteral("*.BMP")}};
    request.wholeFolderText = wholeFolder_;
    // The first time in the user's pictures, later where the last pick was made.
    if (LastPickFolder.isEmpty())
        LastPickFolder = ReadLastPickFolder(RegistryFile());
    request.folder = LastPickFolder.isEmpty() ? UserPicturesFolder() : LastPickFolder;
    const QStringList files = globals_.dialogs.OpenPictures(request);
    if (files.isEmpty())
        return; // cancelled: nothing changes
    PickPictures(files);
}

void TFormEdit::PickPictures(const QStringList &paths) {
    if (paths.isEmpty() || copying_)
        return;
    const QFileInfo first(paths.front());
    LastPickFolder = first.isDir() ? first.absoluteFilePath() : first.absolutePath();
    WriteLastPickFolder(RegistryFile(), LastPickFolder);
    const PickedFiles picked = ExpandPickedFolders(paths, ReadablePicturePatterns());
    if (picked.cut)
        ShowNotice(FillPlaceholders(folderCut_, {QString::number(MaxFolderPictures)}), BoxIcon::Information);
    const QStringList &files = picked.files;

    int noted = ComboBoxBitmaps->currentIndex();
    QStringList refused;
    QStringList failed;
    QStringList unreadable;
    QStringList renamed;
    int appended = 0;
    bool stopped = false;
    // Only pictures that lie whole in the picture folder are appended: the saver can show them.
    for (const PickedPicture &picture : CopyPicked(files, stopped)) {
        if (picture.InPictureFolder()) {
            // The date the photo was taken goes with it: the file it became may not carry it.
            AppendPicture(picture.name, {ReadDateTaken(picture.source), QString()});
            noted = ComboBoxBitmaps->count() - 1;
            ++appended;
            if (picture.renamed)
                renamed.append(QFileInfo(picture.source).fileName() + QStringLiteral(" \u2192 ") +
                               picture.name);
        } else if (picture.outcome == PictureCopyOutcome::BadName) {
            refused.append(QDir::toNativeSeparators(picture.source));
        } else if (picture.outcome == PictureCopyOutcome::Failed) {
            failed.append(QDir::toNativeSeparators(picture.source));
        } else if (picture.outcome == PictureCopyOutcome::Unreadable) {
            unreadable.append(QDir::toNativeSeparators(picture.source) + QStringLiteral(": ") +
                              PictureFailureText(globals_.CatalogPath(), picture.failure));
        } else if (picture.outcome == PictureCopyOutcome::LinkedFolder) {
            throw WizError(LinkedPictureFolderText(globals_.CatalogPath(), PictureDir));
        }
    }
    if (appended > 0) {
        ComboBoxBitmaps->setCurrentIndex(noted);
        Changed = true;
    }
    if (stopped)
        ShowNotice(FillPlaceholders(pickStopped_, {QString::number(appended), QString::number(files.size())}),
                   BoxIcon::Information);
    ReportPictures(globals_.MsgBadPictureName, refused);
    ReportPictures(globals_.MsgCantAddPicture, failed);
    ReportPictures(globals_.MsgCantReadPicture, unreadable);
    ReportPictures(globals_.MsgPicturesRenamed, renamed, BoxIcon::Information);
}

std::vector<PickedPicture> TFormEdit::CopyPicked(const QStringList &files, bool &stopped) {
    QElapsedTimer clock;
    clock.start();
    QPointer<QProgressDialog> progress;
    // Nothing else on the page runs while the pictures come in; the progress dialog answers.
    copying_ = true;
    PanelContainer->setEnabled(false);
    const auto restore = qScopeGuard([this, &progress] {
        delete progress.data();
        copying_ = false;
        PanelContainer->setEnabled(true);
        SpeedButtonBrowseBMP->setFocus();
    });
    const auto showProgress = [&](qsizetype position, const QString &name) {
        if (!progress && clock.elapsed() >= CopyProgressDelayMs) {
            // A window of its own with its title, in the middle of the wizard.
            progress = new QProgressDialog(this, Qt::Dialog | Qt::WindowTitleHint);
            progress->setObjectName("ProgressCopyPictures");
            progress->setWindowTitle(globals_.MsgTitle);
            progress->setWindowModality(Qt::WindowModal);
            progress->setAutoClose(false);
            progress->setAutoReset(false);
            progress->setMinimumDuration(0);
            progress->setRange(0, static_cast<int>(files.size()));
            progress->setLabelText(QStringLiteral("\n\n\n"));
            progress->resize(std::max(progress->sizeHint().width(), 440), progress->sizeHint().height());
            progress->move(window()->geometry().center() - progress->rect().center());
            progress->show();
        }
        if (progress) {
            const qsizetype done = position;
            const QString count =
                FillPlaceholders(pickCount_, {QString::number(std::min(done + 1, files.size())),
                                              QString::number(files.size())});
            QString left;
            if (done > 0)
                left = FillPlaceholders(pickTimeLeft_,
                                        {MinutesAndSeconds(clock.elapsed() * (files.size() - done) / done)});
            const QString shown = progress->fontMetrics().elidedText(name, Qt::ElideMiddle, 400);
            progress->setLabelText(globals_.MsgCopyFile + QLatin1Char('\n') + shown + QLatin1Char('\n') +
                                   count + QLatin1Char('\n') + left);
            progress->setValue(static_cast<int>(position));
        }
        ProcessMessages();
        if (progress && progress->wasCanceled())
            stopped = true;
        return !stopped;
    };
    return CopyPicturesInto(PictureDir, files, showProgress);
}

void TFormEdit::ReportPictures(const QString &text, const QStringList &files, BoxIcon icon) {
    if (!files.isEmpty())
        ShowNotice(FillPlaceholders(text, {files.join(QLatin1Char('\n'))}), icon);
}

void TFormEdit::ShowNotice(const QString &text, BoxIcon icon) {
    BoxRequest box;
    box.caption = icon == BoxIcon::Error ? globals_.MsgError : globals_.MsgTitle;
    box.text = text;
    box.buttons = BoxOk;
    box.icon = icon;
    globals_.dialogs.ShowBox(box);
}

void TFormEdit::dragEnterEvent(QDragEnterEvent *event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!copying_ && std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void TFormEdit::dropEvent(QDropEvent *event) {
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    event->acceptProposedAction();
    Handle([this, &paths] { PickPictures(paths); });
}

bool TFormEdit::eventFilter(QObject *watched, QEvent *event) {
    // Enter in the name field saves, renaming the sequence when its name was changed.
    if (watched == EditName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Handle([this] { SpeedButtonSaveClick(); });
            return true;
        }
    }
    return TFormTemplate::eventFilter(watched, event);
}

} // namespace zanto
