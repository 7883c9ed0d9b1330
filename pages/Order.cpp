#include "Order.h"

#include "FileSystem.h"
#include "FontUtil.h"
#include "PictureConversion.h"
#include "PictureFailureText.h"
#include "ProfileFile.h"
#include "SaverStore.h"
#include "SequenceFile.h"
#include "WizError.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

namespace zanto {

namespace {
constexpr int Margin = 16;
constexpr int Top = 46;
constexpr int ListWidth = 140;
constexpr int GlyphSize = 32;
constexpr int FrameWidth = 161;
constexpr int FrameHeight = 121;
constexpr int FrameBorder = 4;
constexpr int CaptionHeight = 20;
// Where a picture's date and own words ride along with its row of the list.
constexpr int TakenRole = Qt::UserRole;
constexpr int WordsRole = Qt::UserRole + 1;

// A triangle pointing up or down, in the colour of the button captions.
QIcon ArrowGlyph(bool up, const QColor &color, int size) {
    QPixmap glyph(size, size);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal top = size * 0.2;
    const qreal bottom = size * 0.8;
    const QPointF points[] = {
        {size / 2.0, up ? top : bottom}, {0.0, up ? bottom : top}, {qreal(size), up ? bottom : top}};
    painter.drawPolygon(points, 3);
    return QIcon(glyph);
}

// The picture of a file, or an error naming the file and why it cannot be loaded.
QPixmap LoadPicture(const QString &path, const QSize &box, const QString &catalogPath) {
    const DecodedPicture picture = ReadPictureStretched(path, box);
    if (picture.image.isNull())
        throw WizError(CantLoadPictureText(catalogPath, path, picture.failure));
    return QPixmap::fromImage(picture.image);
}
} // namespace

TFormOrderBMP::TFormOrderBMP(Navigator &navigator, WizGlobals &globals)
    : TFormTemplate(navigator, globals, QStringLiteral("TFormOrderBMP"), 4),
      ListBoxBitmaps(new QListWidget(PanelContainer)),
      SpeedButtonUp(new SpeedButton("SpeedButtonUp", 0, PanelContainer)),
      SpeedButtonDown(new SpeedButton("SpeedButtonDown", 0, PanelContainer)),
      LabelUpDown(new PageLabel("LabelUpDown", 5, PanelContainer)), PanelFrame(new QFrame(PanelContainer)),
      ImageFrame(new QLabel(PanelFrame)),
      SpeedButtonDelete(new SpeedButton("SpeedButtonDelete", 4, PanelContainer)),
      LabelDelete(new PageLabel("LabelDelete", 4, PanelContainer)),
      EditCaption(new QLineEdit(PanelContainer)) {
    EditCaption->setObjectName("EditCaption");
    EditCaption->setMaxLength(MaxCaptionLength);
    EditCaption->setEnabled(false);
    ListBoxBitmaps->setObjectName("ListBoxBitmaps");
    ListBoxBitmaps->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBoxBitmaps->setSortingEnabled(false);
    ListBoxBitmaps->setFocusPolicy(Qt::StrongFocus);
    for (SpeedButton *glyph : {SpeedButtonUp, SpeedButtonDown}) {
        glyph->setToolButtonStyle(Qt::ToolButtonIconOnly);
        glyph->setIconSize(QSize(GlyphSize - 12, GlyphSize - 12));
    }

    PanelFrame->setObjectName("PanelFrame");
    PanelFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelFrame->setLineWidth(FrameBorder);
    PanelFrame->setAutoFillBackground(true);
    QPalette frame = PanelFrame->palette();
    frame.setColor(QPalette::Window, ColorFromRgbValue(LightCyan));
    PanelFrame->setPalette(frame);
    ImageFrame->setObjectName("ImageFrame");
    ImageFrame->setScaledContents(true);
    ImageFrame->hide();

    // The list, the two glyph buttons with their label beside them, the preview; then the delete
    // row above the template's help and exit rows.
    const int deleteY = SpeedButtonHelp->y() - ButtonHeight - 12;
    const int listHeight = deleteY - 4 - Top;
    ListBoxBitmaps->setGeometry(Margin, Top, ListWidth, listHeight);
    const int glyphX = Margin + ListWidth + 6;
    SpeedButtonUp->setGeometry(glyphX, Top, GlyphSize, GlyphSize);
    SpeedButtonDown->setGeometry(glyphX, Top + GlyphSize + 4, GlyphSize, GlyphSize);
    const int frameX = PanelWidth - Margin - FrameWidth;
    const int labelX = glyphX + GlyphSize + 4;
    LabelUpDown->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelUpDown->setGeometry(labelX, Top, frameX - 6 - labelX, listHeight);
    PanelFrame->setGeometry(frameX, Top, FrameWidth, FrameHeight);
    // The caption field of the selected picture, right under the preview.
    EditCaption->setGeometry(frameX, Top + FrameHeight + 2, FrameWidth, CaptionHeight);
    ImageFrame->setGeometry(PanelFrame->contentsRect());
    PlaceRow(SpeedButtonDelete, LabelDelete, deleteY);
    LabelUpDown->SetLabelFor(ListBoxBitmaps);

    setTabOrder(ListBoxBitmaps, SpeedButtonUp);
    setTabOrder(SpeedButtonUp, SpeedButtonDown);
    setTabOrder(SpeedButtonDown, EditCaption);
    setTabOrder(EditCaption, SpeedButtonDelete);
    setTabOrder(SpeedButtonDelete, SpeedButtonHelp);
    setTabOrder(SpeedButtonHelp, SpeedButtonExit);

    OnClick(SpeedButtonUp, &TFormOrderBMP::SpeedButtonUpClick);
    OnClick(SpeedButtonDown, &TFormOrderBMP::SpeedButtonDownClick);
    OnClick(SpeedButtonDelete, &TFormOrderBMP::SpeedButtonDeleteClick);
    // A row chosen with the keyboard previews at once; one chosen with the mouse when the click
    // ends, so a click on the row already selected previews it again.
    connect(ListBoxBitmaps, &QListWidget::currentRowChanged, this, [this] {
        if (QGuiApplication::mouseButtons() == Qt::NoButton)
            Handle([this] { ListBoxBitmapsClick(); });
    });
    connect(ListBoxBitmaps, &QListWidget::itemClicked, this,
            [this] { Handle([this] { ListBoxBitmapsClick(); }); });
    connect(ListBoxBitmaps, &QListWidget::currentRowChanged, this,
            [this] { Handle([this] { ShowCaptionOfRow(); }); });
    // Typing the words of the selected picture changes the sequence like a move does.
    connect(EditCaption, &QLineEdit::textEdited, this, [this](const QString &words) {
        Handle([this, &words] {
            if (QListWidgetItem *item = ListBoxBitmaps->currentItem()) {
                item->setData(WordsRole, words);
                Changed = true;
            }
        });
    });
}

void TFormOrderBMP::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("ORDER"));
    // The glyph buttons show no caption; a screen reader and the tooltip name them.
    const ProfileFile texts(globals_.CatalogPath());
    const QString captionName =
        texts.ReadString(QStringLiteral("ORDER"), QStringLiteral("CaptionName"), QString());
    EditCaption->setPlaceholderText(
        texts.ReadString(QStringLiteral("ORDER"), QStringLiteral("CaptionHint"), QString()));
    EditCaption->setToolTip(captionName);
    DescribeControl(*EditCaption, captionName, true);
    const struct {
        SpeedButton *button;
        const char *key;
    } glyphs[] = {{SpeedButtonUp, "UpButton"}, {SpeedButtonDown, "DownButton"}};
    for (const auto &[button, key] : glyphs) {
        button->setText(QString());
        button->setIcon(ArrowGlyph(button == SpeedButtonUp, button->palette().color(QPalette::ButtonText),
                                   button->iconSize().width()));
        const QString name = PipeToLineBreak(
            texts.ReadString(QStringLiteral("ORDER"), QString::fromLatin1(key), QStringLiteral("B ?")));
        button->setToolTip(name);
        DescribeControl(*button, name, true);
        DescribeControl(*button, LabelUpDown->text(), false);
    }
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
    LoadedCount = ListBoxBitmaps->count();
    if (LoadedCount > 0) {
        SelectRow(0);
        ProcessMessages();
        // A picture that cannot be loaded is reported, and the page opens all the same so that
        // it can be taken out of the sequence.
        Handle([this] { ListBoxBitmapsClick(); });
    }
    ShowPage();
    ListBoxBitmaps->setFocus();
}

void TFormOrderBMP::LoadPictures() {
    if (Trimmed(SequenceName).isEmpty())
        return;
    const QSignalBlocker quiet(ListBoxBitmaps);
    ListBoxBitmaps->clear();
    Sequence sequence;
    ReadSequence(SeqFile, SequenceName, sequence);
    for (qsizetype i = 0; i < sequence.pictures.size(); ++i) {
        auto *item = new QListWidgetItem(sequence.pictures[i], ListBoxBitmaps);
        item->setData(TakenRole, sequence.notes[i].taken);
        item->setData(WordsRole, sequence.notes[i].words);
    }
    SelectRow(0);
}

void TFormOrderBMP::ListBoxBitmapsClick() {
    const int row = ListBoxBitmaps->currentRow();
    if (!ListBoxHasSelection(*ListBoxBitmaps))
        return;
    const QString file = PictureFolderIn(SaverDir) + ListBoxBitmaps->item(row)->text();
    if (!FileExists(file))
        return; // the preview stays as it was
    ImageFrame->setPixmap(LoadPicture(file, ImageFrame->size(), globals_.CatalogPath()));
    ImageFrame->show();
}

void TFormOrderBMP::SpeedButtonUpClick() {
    if (!ListBoxHasSelection(*ListBoxBitmaps))
        return;
    const int row = ListBoxBitmaps->currentRow();
    if (row == 0)
        return;
    ExchangeRows(row - 1, row - 1);
}

void TFormOrderBMP::SpeedButtonDownClick() {
    if (!ListBoxHasSelection(*ListBoxBitmaps))
        return;
    const int row = ListBoxBitmaps->currentRow();
    if (row >= ListBoxBitmaps->count() - 1)
        return;
    ExchangeRows(row, row + 1);
}

void TFormOrderBMP::ExchangeRows(int upper, int select) {
    {
        const QSignalBlocker quiet(ListBoxBitmaps);
        QListWidgetItem *lower = ListBoxBitmaps->takeItem(upper + 1);
        ListBoxBitmaps->insertItem(upper, lower);
    }
    ProcessMessages();
    SelectRow(select);
    Changed = true;
}

void TFormOrderBMP::SpeedButtonDeleteClick() {
    if (!ListBoxHasSelection(*ListBoxBitmaps))
        return;
    const int row = ListBoxBitmaps->currentRow();
    {
        const QSignalBlocker quiet(ListBoxBitmaps);
        delete ListBoxBitmaps->takeItem(row);
    }
    // The row that took its place; none after the last row.
    SelectRow(row < ListBoxBitmaps->count() ? row : -1);
    Changed = true;
}

void TFormOrderBMP::SelectRow(int row) {
    const QSignalBlocker quiet(ListBoxBitmaps);
    if (row < 0 || row >= ListBoxBitmaps->count()) {
        ListBoxBitmaps->setCurrentRow(-1);
        ListBoxBitmaps->clearSelection();
        ShowCaptionOfRow();
        return;
    }
    ListBoxBitmaps->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    ShowCaptionOfRow();
}

void TFormOrderBMP::ShowCaptionOfRow() {
    // The current row: when a click changes it, the selection follows only afterwards.
    const QListWidgetItem *item = ListBoxBitmaps->currentItem();
    EditCaption->setText(item ? item->data(WordsRole).toString() : QString());
    EditCaption->setEnabled(item != nullptr);
}

void TFormOrderBMP::SavePictures() {
    if (Trimmed(SequenceName).isEmpty())
        return;
    QStringList pictures;
    QList<PictureNote> notes;
    for (int i = 0; i < ListBoxBitmaps->count(); ++i) {
        const QListWidgetItem *item = ListBoxBitmaps->item(i);
        pictures.append(item->text());
        notes.append({item->data(TakenRole).toString(), item->data(WordsRole).toString()});
    }
    RewritePictures(SeqFile, SequenceName, LoadedCount, pictures, notes);
    Changed = false;
    globals_.ShowDone();
}

} // namespace zanto
