#include "Order.h"

#include "FileSystem.h"
#include "FontUtil.h"
#include "PictureFailureText.h"
#include "PictureListModel.h"
#include "PictureLoader.h"
#include "ProfileFile.h"
#include "SaverStore.h"
#include "SequenceFile.h"
#include "WizError.h"

#include <QDir>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <numeric>

namespace zanto {

namespace {
constexpr int Margin = 16;
constexpr int Top = 46;
constexpr int ListWidth = 244;
constexpr int GlyphSize = 32;
constexpr int GlyphGap = 4;
constexpr int FrameWidth = 163;
constexpr int FrameBorder = 4;
constexpr int CaptionHeight = 20;
constexpr int HintHeight = 26;
constexpr int HintFontPixels = 11;
constexpr int PlaceHeight = 26;
constexpr int PlaceFieldWidth = 52;
constexpr int PlaceGap = 4;
constexpr QSize ThumbnailSize(32, 24);
constexpr int RowFontPixels = 13;

// A glyph in the colour of the button captions: a triangle pointing up or down, the bars of a
// sorted list, or the triangle of a player's play button.
enum class Glyph { Up, Down, Sort, Play };
QIcon DrawGlyph(Glyph glyph, const QColor &color, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    if (glyph == Glyph::Sort) {
        for (int bar = 0; bar < 3; ++bar)
            painter.drawRect(
                QRectF(size * 0.1, size * (0.2 + 0.25 * bar), size * (0.4 + 0.25 * bar), size * 0.14));
        return QIcon(pixmap);
    }
    if (glyph == Glyph::Play) {
        const QPointF points[] = {
            {size * 0.25, size * 0.1}, {size * 0.25, size * 0.9}, {size * 0.9, size * 0.5}};
        painter.drawPolygon(points, 3);
        return QIcon(pixmap);
    }
    const bool up = glyph == Glyph::Up;
    const qreal top = size * 0.2;
    const qreal bottom = size * 0.8;
    const QPointF points[] = {
        {size / 2.0, up ? top : bottom}, {0.0, up ? bottom : top}, {qreal(size), up ? bottom : top}};
    painter.drawPolygon(points, 3);
    return QIcon(pixmap);
}

// Whether name `a` sorts before `b`: letter case aside, and a run of digits by its value, so that
// "IMG_9" comes before "IMG_10" (as a camera numbers its photos).
bool NameComesFirst(const QString &a, const QString &b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype startA = i;
            const qsizetype startB = j;
            while (i < a.size() && a[i].isDigit())
                ++i;
            while (j < b.size() && b[j].isDigit())
                ++j;
            QStringView numberA = QStringView(a).sliced(startA, i - startA);
            QStringView numberB = QStringView(b).sliced(startB, j - startB);
            while (numberA.size() > 1 && numberA.front() == u'0')
                numberA = numberA.sliced(1);
            while (numberB.size() > 1 && numberB.front() == u'0')
                numberB = numberB.sliced(1);
            if (numberA.size() != numberB.size())
                return numberA.size() < numberB.size();
            if (const int order = numberA.compare(numberB); order != 0)
                return order < 0;
            continue;
        }
        const QChar left = a[i].toCaseFolded();
        const QChar right = b[j].toCaseFolded();
        if (left != right)
            return left < right;
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

// A caption without the "&" that marks its mnemonic ("&&" stands for one "&").
QString WithoutMnemonic(const QString &caption) {
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        text.append(caption[i]);
    }
    return text;
}

// The order that sorts the rows by `less`, equal rows keeping their order.
template <typename Less> RowOrder SortedOrder(const QList<PictureRow> &rows, Less less) {
    RowOrder order(size_t(rows.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(rows[a], rows[b]); });
    return order;
}
} // namespace

TFormOrderBMP::TFormOrderBMP(Navigator &navigator, WizGlobals &globals)
    : TFormTemplate(navigator, globals, QStringLiteral("TFormOrderBMP"), 4),
      pictures_(new PictureListModel(ThumbnailSize, this)),
      ListBoxBitmaps(new PictureListView(PanelContainer)),
      SpeedButtonUp(new SpeedButton("SpeedButtonUp", 0, PanelContainer)),
      SpeedButtonDown(new SpeedButton("SpeedButtonDown", 0, PanelContainer)),
      SpeedButtonSort(new SpeedButton("SpeedButtonSort", 0, PanelContainer)),
      SpeedButtonPlay(new SpeedButton("SpeedButtonPlay", 0, PanelContainer)),
      LabelUpDown(new PageLabel("LabelUpDown", 5, PanelContainer)), PanelFrame(new QFrame(PanelContainer)),
      ImageFrame(new QLabel(PanelFrame)),
      SpeedButtonDelete(new SpeedButton("SpeedButtonDelete", 4, PanelContainer)),
      LabelDelete(new PageLabel("LabelDelete", 4, PanelContainer)),
      EditCaption(new QLineEdit(PanelContainer)), LabelWordsHint(new QLabel(PanelContainer)),
      LabelPlace(new PageLabel("LabelPlace", 6, PanelContainer)), SpinEditPlace(new QSpinBox(PanelContainer)),
      SpeedButtonPlace(new SpeedButton("SpeedButtonPlace", 6, PanelContainer)),
      previewLoader_(new PictureLoader(1, this)),
      previewWatch_(new PreviewWatch(this, [this] { navigator_.BringToFront(); })) {
    EditCaption->setObjectName("EditCaption");
    EditCaption->setMaxLength(MaxCaptionLength);
    EditCaption->setEnabled(false);
    LabelWordsHint->setObjectName("LabelWordsHint");
    LabelWordsHint->setWordWrap(true);
    LabelWordsHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The place of the selected picture; a place typed there and Enter (or the button) moves the
    // selected pictures to it. The label's mnemonic leads to the field.
    SpinEditPlace->setObjectName("SpinEditPlace");
    SpinEditPlace->setKeyboardTracking(false);
    SpinEditPlace->setEnabled(false);
    SpeedButtonPlace->setEnabled(false);
    LabelPlace->setWordWrap(false);
    LabelPlace->setBuddy(SpinEditPlace);
    LabelPlace->SetLabelFor(SpinEditPlace);
    ListBoxBitmaps->setObjectName("ListBoxBitmaps");
    ListBoxBitmaps->SetPictures(pictures_);
    ListBoxBitmaps->setIconSize(ThumbnailSize);
    ListBoxBitmaps->setFocusPolicy(Qt::StrongFocus);
    for (SpeedButton *glyph : {SpeedButtonUp, SpeedButtonDown, SpeedButtonSort, SpeedButtonPlay}) {
        glyph->setToolButtonStyle(Qt::ToolButtonIconOnly);
        glyph->setIconSize(QSize(GlyphSize - 12, GlyphSize - 12));
    }
    auto *sortMenu = new QMenu(SpeedButtonSort);
    sortMenu->setObjectName("MenuSort");
    SpeedButtonSort->setMenu(sortMenu);
    SpeedButtonSort->setPopupMode(QToolButton::InstantPopup);

    PanelFrame->setObjectName("PanelFrame");
    PanelFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelFrame->setLineWidth(FrameBorder);
    PanelFrame->setAutoFillBackground(true);
    QPalette frame = PanelFrame->palette();
    frame.setColor(QPalette::Window, ColorFromRgbValue(LightCyan));
    PanelFrame->setPalette(frame);
    ImageFrame->setObjectName("ImageFrame");
    // The picture keeps its proportions, centred in the frame.
    ImageFrame->setAlignment(Qt::AlignCenter);
    ImageFrame->hide();

    // The place row over the list, the glyph buttons beside them, the preview with the caption field
    // and its hint under it; then the delete row above the template's help and exit rows. The
    // label's words stay off the panel, for want of room: they name the list and describe the glyph
    // buttons to a screen reader. The place row's widths follow its texts (FormCreate).
    const int deleteY = SpeedButtonHelp->y() - ButtonHeight - 12;
    const int listTop = Top + PlaceHeight + PlaceGap;
    ListBoxBitmaps->setGeometry(Margin, listTop, ListWidth, deleteY - 4 - listTop);
    const int glyphX = Margin + ListWidth + 6;
    SpeedButtonUp->setGeometry(glyphX, Top, GlyphSize, GlyphSize);
    SpeedButtonDown->setGeometry(glyphX, Top + GlyphSize + GlyphGap, GlyphSize, GlyphSize);
    SpeedButtonSort->setGeometry(glyphX, Top + 2 * (GlyphSize + GlyphGap), GlyphSize, GlyphSize);
    SpeedButtonPlay->setGeometry(glyphX, Top + 3 * (GlyphSize + GlyphGap), GlyphSize, GlyphSize);
    LabelUpDown->hide();
    const int frameX = PanelWidth - Margin - FrameWidth;
    const int hintY = deleteY - 1 - HintHeight;
    const int captionY = hintY - 1 - CaptionHeight;
    PanelFrame->setGeometry(frameX, Top, FrameWidth, captionY - 2 - Top);
    EditCaption->setGeometry(frameX, captionY, FrameWidth, CaptionHeight);
    LabelWordsHint->setGeometry(frameX, hintY, FrameWidth, HintHeight);
    ImageFrame->setGeometry(PanelFrame->contentsRect());
    PlaceRow(SpeedButtonDelete, LabelDelete, deleteY);
    LabelUpDown->SetLabelFor(ListBoxBitmaps);

    setTabOrder(SpinEditPlace, SpeedButtonPlace);
    setTabOrder(SpeedButtonPlace, ListBoxBitmaps);
    setTabOrder(ListBoxBitmaps, SpeedButtonUp);
    setTabOrder(SpeedButtonUp, SpeedButtonDown);
    setTabOrder(SpeedButtonDown, SpeedButtonSort);
    setTabOrder(SpeedButtonSort, SpeedButtonPlay);
    setTabOrder(SpeedButtonPlay, EditCaption);
    setTabOrder(EditCaption, SpeedButtonDelete);
    setTabOrder(SpeedButtonDelete, SpeedButtonHelp);
    setTabOrder(SpeedButtonHelp, SpeedButtonExit);

    OnClick(SpeedButtonUp, &TFormOrderBMP::SpeedButtonUpClick);
    OnClick(SpeedButtonDown, &TFormOrderBMP::SpeedButtonDownClick);
    OnClick(SpeedButtonDelete, &TFormOrderBMP::SpeedButtonDeleteClick);
    OnClick(SpeedButtonPlay, &TFormOrderBMP::SpeedButtonPlayClick);
    OnClick(SpeedButtonPlace, &TFormOrderBMP::SpeedButtonPlaceClick);
    // Enter in the place field moves as the button does (the field has read the typed place then).
    connect(SpinEditPlace->findChild<QLineEdit *>(), &QLineEdit::returnPressed, this,
            [this] { Handle([this] { SpeedButtonPlaceClick(); }); });
    connect(ListBoxBitmaps, &PictureListView::MoveAsked, this, [this](PictureListView::Move move) {
        Handle([this, move] {
            switch (move) {
            case PictureListView::Move::Up:
                return SpeedButtonUpClick();
            case PictureListView::Move::Down:
                return SpeedButtonDownClick();
            case PictureListView::Move::Top:
                return MoveToTop();
            case PictureListView::Move::Bottom:
                return MoveToBottom();
            }
        });
    });
    connect(ListBoxBitmaps, &PictureListView::DropAsked, this,
            [this](int before) { Handle([this, before] { DropBefore(before); }); });
    connect(ListBoxBitmaps, &PictureListView::RemoveAsked, this,
            [this] { Handle([this] { SpeedButtonDeleteClick(); }); });
    // The row the user goes to (mouse or keyboard) is previewed at once: a click makes a row current
    // before it selects it, so both changes are followed.
    const auto followSelection = [this] {
        Handle([this] {
            ShowRowFields();
            if (HasSelection() && ListBoxBitmaps->currentIndex() != previewed_)
                ListBoxBitmapsClick();
        });
    };
    connect(ListBoxBitmaps->selectionModel(), &QItemSelectionModel::currentChanged, this, followSelection);
    connect(ListBoxBitmaps->selectionModel(), &QItemSelectionModel::selectionChanged, this, followSelection);
    // Typing the words of the selected picture changes the sequence like a move does.
    connect(EditCaption, &QLineEdit::textEdited, this, [this](const QString &words) {
        Handle([this, &words] {
            if (HasSelection()) {
                pictures_->SetWords(ListBoxBitmaps->currentIndex().row(), words);
                Changed = true;
            }
        });
    });
}

TFormOrderBMP::~TFormOrderBMP() = default;

void TFormOrderBMP::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("ORDER"));
    const ProfileFile texts(globals_.CatalogPath());
    const auto text = [&texts](const char *key, const QString &fallback = QString()) {
        return texts.ReadString(QStringLiteral("ORDER"), QString::fromLatin1(key), fallback);
    };
    const QString captionName = text("CaptionName");
    wordsNotShown_ = text("WordsNotShown");
    EditCaption->setPlaceholderText(text("CaptionHint"));
    EditCaption->setToolTip(captionName);
    DescribeControl(*EditCaption, captionName, true);
    QFont hint = LabelWordsHint->font();
    hint.setBold(false);
    hint.setItalic(true);
    hint.setPixelSize(HintFontPixels);
    LabelWordsHint->setFont(hint);
    LabelWordsHint->setText(wordsNotShown_);
    LabelWordsHint->setVisible(!wordsNotShown_.isEmpty());
    // The place row: the label (as wide as its text with the mnemonic mark of the catalogue) names
    // the field, the field takes four digits, the button stands after it; all within the list's width.
    DescribeControl(*SpinEditPlace, WithoutMnemonic(LabelPlace->text()), true);
    const int labelWidth = LabelPlace->fontMetrics().horizontalAdvance(LabelPlace->text()) + 2;
    LabelPlace->setGeometry(Margin, Top, labelWidth, PlaceHeight);
    SpinEditPlace->setGeometry(Margin + labelWidth + PlaceGap, Top + 1, PlaceFieldWidth, PlaceHeight - 2);
    const int buttonX = SpinEditPlace->geometry().right() + 1 + PlaceGap;
    SpeedButtonPlace->setGeometry(
        buttonX, Top, std::min(SpeedButtonPlace->sizeHint().width(), Margin + ListWidth - buttonX),
        PlaceHeight);
    // The list's rows are in a smaller letter than the page's, so long names read whole.
    QFont rows = ListBoxBitmaps->font();
    rows.setBold(false);
    rows.setPixelSize(RowFontPixels);
    ListBoxBitmaps->setFont(rows);
    // The glyph buttons show no caption; a screen reader and the tooltip name them.
    const struct {
        SpeedButton *button;
        const char *key;
        Glyph glyph;
    } glyphs[] = {{SpeedButtonUp, "UpButton", Glyph::Up},
                  {SpeedButtonDown, "DownButton", Glyph::Down},
                  {SpeedButtonSort, "SortButton", Glyph::Sort},
                  {SpeedButtonPlay, "PlayButton", Glyph::Play}};
    for (const auto &[button, key, glyph] : glyphs) {
        button->setText(QString());
        button->setIcon(
            DrawGlyph(glyph, button->palette().color(QPalette::ButtonText), button->iconSize().width()));
        const QString name = PipeToLineBreak(text(key, QStringLiteral("B ?")));
        button->setToolTip(name);
        DescribeControl(*button, name, true);
        DescribeControl(*button, LabelUpDown->text(), false);
    }
    QMenu *sortMenu = SpeedButtonSort->menu();
    sortMenu->clear();
    QAction *byDate = sortMenu->addAction(text("SortDate"));
    byDate->setObjectName("ActionSortDate");
    connect(byDate, &QAction::triggered, this, [this] { Handle([this] { SortByDate(); }); });
    QAction *byName = sortMenu->addAction(text("SortName"));
    byName->setObjectName("ActionSortName");
    connect(byName, &QAction::triggered, this, [this] { Handle([this] { SortByName(); }); });
}

void TFormOrderBMP::FormClose(CloseAction &action) {
    action = CloseAction::None;
    if (Changed && globals_.AskYesNo(globals_.MsgSeqChanged, globals_.MsgDoSave))
        SavePictures();
    navigator_.ReturnToSaver();
    hide();
}

void TFormOrderBMP::SpeedButtonExitClick() {
    close();
}

void TFormOrderBMP::OpenSequence(const QString &saverDir, const QString &sequenceName) {
    Changed = false;
    SaverDir = saverDir;
    SequenceName = sequenceName;
    ImageFrame->hide();
    SeqFile = SequenceFileIn(saverDir);
    LoadPictures();
    LoadedCount = pictures_->rowCount();
    if (LoadedCount > 0)
        // A picture that cannot be loaded is reported, and the page opens all the same so that
        // it can be taken out of the sequence.
        Handle([this] { ListBoxBitmapsClick(); });
    ShowPage();
    ListBoxBitmaps->setFocus();
}

void TFormOrderBMP::LoadPictures() {
    if (Trimmed(SequenceName).isEmpty())
        return;
    Sequence sequence;
    ReadSequence(SeqFile, SequenceName, sequence);
    QList<PictureRow> rows;
    rows.reserve(sequence.pictures.size());
    for (qsizetype i = 0; i < sequence.pictures.size(); ++i)
        rows.append({sequence.pictures[i], sequence.notes[i]});
    {
        const QSignalBlocker quiet(ListBoxBitmaps->selectionModel());
        pictures_->SetRows(PictureFolderIn(SaverDir), std::move(rows));
    }
    savedPictures_ = Pictures();
    // Own words show only with the caption "own words": the hint under the field says so otherwise,
    // whatever the field holds, and so does its description.
    const bool shown = sequence.show.caption == CaptionKind::Words || wordsNotShown_.isEmpty();
    EditCaption->setAccessibleDescription(shown ? QString() : wordsNotShown_);
    LabelWordsHint->setVisible(!shown);
    SelectRow(0);
}

QStringList TFormOrderBMP::Pictures() const {
    QStringList pictures;
    for (const PictureRow &row : pictures_->Rows())
        pictures.append(row.name);
    return pictures;
}

bool TFormOrderBMP::HasSelection() const {
    const QModelIndex current = ListBoxBitmaps->currentIndex();
    return pictures_->rowCount() > 0 && current.isValid() &&
           ListBoxBitmaps->selectionModel()->isSelected(current);
}

void TFormOrderBMP::ListBoxBitmapsClick() {
    PreviewSelection(false);
}

void TFormOrderBMP::PreviewSelection(bool hideOtherwise) {
    if (previewRead_)
        previewRead_->Stop();
    previewRead_.reset();
    previewed_ =
        HasSelection() ? QPersistentModelIndex(ListBoxBitmaps->currentIndex()) : QPersistentModelIndex();
    const QString file = HasSelection() ? PictureFolderIn(SaverDir) +
                                              pictures_->Rows()[ListBoxBitmaps->currentIndex().row()].name
                                        : QString();
    if (file.isEmpty() || !FileExists(file)) {
        if (hideOtherwise)
            ImageFrame->hide();
        return; // the preview stays as it was
    }
    previewRead_ =
        previewLoader_->Load(file, ImageFrame->size(), [this, file](const DecodedPicture &picture) {
            previewRead_.reset();
            Handle([&] {
                if (picture.image.isNull())
                    throw WizError(CantLoadPictureText(globals_.CatalogPath(), file, picture.failure));
                ImageFrame->setPixmap(QPixmap::fromImage(picture.image));
                ImageFrame->show();
            });
        });
}

void TFormOrderBMP::Reorder(const RowOrder &order) {
    if (!IsReordered(order))
        return;
    // One step: the rows, the selection and the current row change together, and no pending input
    // runs in between.
    pictures_->Reorder(order);
    const QList<int> selected = ListBoxBitmaps->SelectedRows();
    if (!selected.isEmpty()) {
        ListBoxBitmaps->selectionModel()->setCurrentIndex(pictures_->index(selected.first()),
                                                          QItemSelectionModel::NoUpdate);
        ListBoxBitmaps->scrollTo(pictures_->index(selected.first()));
    }
    ShowRowFields();
    Changed = true;
}

void TFormOrderBMP::SpeedButtonUpClick() {
    if (HasSelection())
        Reorder(MovedUp(ListBoxBitmaps->SelectionFlags()));
}

void TFormOrderBMP::SpeedButtonDownClick() {
    if (HasSelection())
        Reorder(MovedDown(ListBoxBitmaps->SelectionFlags()));
}

void TFormOrderBMP::MoveToTop() {
    if (HasSelection())
        Reorder(MovedTo(ListBoxBitmaps->SelectionFlags(), 0));
}

void TFormOrderBMP::MoveToBottom() {
    if (HasSelection())
        Reorder(MovedTo(ListBoxBitmaps->SelectionFlags(), pictures_->rowCount()));
}

void TFormOrderBMP::DropBefore(int before) {
    if (HasSelection())
        Reorder(DroppedBefore(ListBoxBitmaps->SelectionFlags(), before));
}

void TFormOrderBMP::MoveToPlace(int place) {
    if (HasSelection())
        Reorder(MovedTo(ListBoxBitmaps->SelectionFlags(), place - 1));
}

void TFormOrderBMP::SpeedButtonPlaceClick() {
    SpinEditPlace->interpretText();
    MoveToPlace(SpinEditPlace->value());
}

void TFormOrderBMP::SortByDate() {
    // The dates are written "yyyy-MM-dd hh:mm:ss", so they sort as text.
    Reorder(SortedOrder(pictures_->Rows(), [](const PictureRow &a, const PictureRow &b) {
        if (a.note.taken.isEmpty() || b.note.taken.isEmpty())
            return !a.note.taken.isEmpty() && b.note.taken.isEmpty();
        return a.note.taken < b.note.taken;
    }));
}

void TFormOrderBMP::SortByName() {
    Reorder(SortedOrder(pictures_->Rows(), [](const PictureRow &a, const PictureRow &b) {
        return NameComesFirst(a.name, b.name);
    }));
}

void TFormOrderBMP::SpeedButtonPlayClick() {
    if (Changed && globals_.AskYesNo(globals_.MsgSeqChanged, globals_.MsgDoSave))
        SavePictures();
    int first = 1;
    if (HasSelection()) {
        const int row = ListBoxBitmaps->currentIndex().row();
        first = Changed ? int(savedPictures_.indexOf(pictures_->Rows()[row].name)) + 1 : row + 1;
    }
    qint64 process = 0;
    StartSequencePreview(SaverDir, SequenceName, std::max(first, 1), &process);
    previewWatch_->Watch(process);
}

void TFormOrderBMP::SpeedButtonDeleteClick() {
    if (!HasSelection())
        return;
    const QList<int> rows = ListBoxBitmaps->SelectedRows();
    {
        const QSignalBlocker quiet(ListBoxBitmaps->selectionModel());
        pictures_->RemoveRows(rows);
    }
    // The row that took the first removed row's place; none after the last row. The preview follows.
    SelectRow(rows.first() < pictures_->rowCount() ? rows.first() : -1);
    Changed = true;
    PreviewSelection(true);
}

void TFormOrderBMP::SelectRow(int row) {
    const QSignalBlocker quiet(ListBoxBitmaps->selectionModel());
    ListBoxBitmaps->SelectRows(row, row < 0 ? 0 : 1);
    if (row < 0)
        ListBoxBitmaps->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    ShowRowFields();
}

void TFormOrderBMP::ShowRowFields() {
    const bool one = HasSelection();
    EditCaption->setText(one ? pictures_->Rows()[ListBoxBitmaps->currentIndex().row()].note.words
                             : QString());
    EditCaption->setEnabled(one);
    {
        const QSignalBlocker quiet(SpinEditPlace);
        SpinEditPlace->setRange(1, std::max(pictures_->rowCount(), 1));
        SpinEditPlace->setValue(one ? ListBoxBitmaps->SelectedRows().first() + 1 : 1);
    }
    SpinEditPlace->setEnabled(one);
    SpeedButtonPlace->setEnabled(one);
}

void TFormOrderBMP::SavePictures() {
    if (Trimmed(SequenceName).isEmpty())
        return;
    QStringList pictures;
    QList<PictureNote> notes;
    for (const PictureRow &row : pictures_->Rows()) {
        pictures.append(row.name);
        notes.append(row.note);
    }
    RewritePictures(SeqFile, SequenceName, LoadedCount, pictures, notes);
    savedPictures_ = pictures;
    Changed = false;
    globals_.ShowDone();
}

} // namespace zanto
