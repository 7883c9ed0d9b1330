#include "Edit.h"

#include "Dialogs.h"
#include "FontUtil.h"
#include "PictureConversion.h"
#include "PictureDate.h"
#include "PictureFailureText.h"
#include "ProfileFile.h"
#include "SaverStore.h"
#include "SequenceFile.h"
#include "WizError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QScopeGuard>

namespace zanto {

namespace {
constexpr int Margin = 16;
constexpr int InnerWidth = PanelWidth - 2 * Margin;
constexpr int NameLabelWidth = 120;
constexpr int ShowButtonWidth = 120;
// Where a picture's date and own words ride along with its row of the list.
constexpr int TakenRole = Qt::UserRole;
constexpr int WordsRole = Qt::UserRole + 1;
constexpr std::uint32_t Aqua = 0xFFFF00;   // 0x00BBGGRR
constexpr std::uint32_t Silver = 0xC0C0C0; // 0x00BBGGRR

void PaintBackground(QWidget &control, QPalette::ColorRole role, std::uint32_t color) {
    QPalette palette = control.palette();
    palette.setColor(role, ColorFromRgbValue(color));
    control.setPalette(palette);
    control.setAutoFillBackground(true);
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
      SpeedButtonShow(new SpeedButton("SpeedButtonShow", 6, PanelContainer)), MenuShow(new QMenu(this)),
      ActionShuffle(MenuShow->addAction(QString())), ActionPanZoom(MenuShow->addAction(QString())),
      CaptionGroup(new QActionGroup(this)), ActionEachScreen(nullptr),
      SpeedButtonSave(new SpeedButton("SpeedButtonSave", 4, PanelContainer)) {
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
}

void TFormEdit::FormClose(CloseAction &action) {
    action = CloseAction::None;
    if (copying_)
        return; // the page stays until the picked pictures are in
    if (Changed && globals_.AskYesNo(globals_.MsgSeqChanged, globals_.MsgDoSave))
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

void TFormEdit::SaveSequence() {
    if (Trimmed(SequenceName).isEmpty())
        return;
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
    // The first time in the user's pictures, later where the last pick was made.
    request.folder = LastPickFolder.isEmpty() ? UserPicturesFolder() : LastPickFolder;
    const QStringList files = globals_.dialogs.OpenPictures(request);
    if (files.isEmpty())
        return; // cancelled: nothing changes
    LastPickFolder = QFileInfo(files.front()).absolutePath();

    int noted = ComboBoxBitmaps->currentIndex();
    QStringList refused;
    QStringList failed;
    QStringList unreadable;
    QStringList renamed;
    bool appended = false;
    // Only pictures that lie whole in the picture folder are appended: the saver can show them.
    for (const PickedPicture &picture : CopyPicked(files)) {
        if (picture.InPictureFolder()) {
            // The date the photo was taken goes with it: the file it became may not carry it.
            AppendPicture(picture.name, {ReadDateTaken(picture.source), QString()});
            noted = ComboBoxBitmaps->count() - 1;
            appended = true;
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
    if (appended) {
        ComboBoxBitmaps->setCurrentIndex(noted);
        Changed = true;
    }
    ReportPictures(globals_.MsgBadPictureName, refused);
    ReportPictures(globals_.MsgCantAddPicture, failed);
    ReportPictures(globals_.MsgCantReadPicture, unreadable);
    ReportPictures(globals_.MsgPicturesRenamed, renamed, BoxIcon::Information);
}

std::vector<PickedPicture> TFormEdit::CopyPicked(const QStringList &files) {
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
            progress = new QProgressDialog(this);
            progress->setObjectName("ProgressCopyPictures");
            progress->setWindowTitle(QString::fromLatin1(ApplicationTitle));
            progress->setWindowModality(Qt::WindowModal);
            progress->setAutoClose(false);
            progress->setAutoReset(false);
            progress->setMinimumDuration(0);
            progress->setRange(0, static_cast<int>(files.size()));
            progress->setMinimumWidth(360);
            progress->show();
        }
        if (progress) {
            progress->setLabelText(globals_.MsgCopyFile + QLatin1Char('\n') + name);
            progress->setValue(static_cast<int>(position));
        }
        ProcessMessages();
        return !(progress && progress->wasCanceled());
    };
    return CopyPicturesInto(PictureDir, files, showProgress);
}

void TFormEdit::ReportPictures(const QString &text, const QStringList &files, BoxIcon icon) {
    if (files.isEmpty())
        return;
    BoxRequest box;
    box.caption = icon == BoxIcon::Error ? globals_.MsgError : QString::fromLatin1(ApplicationTitle);
    box.text = FillPlaceholders(text, {files.join(QLatin1Char('\n'))});
    box.buttons = BoxOk;
    box.icon = icon;
    globals_.dialogs.ShowBox(box);
}

} // namespace zanto
