#include "Define.h"

#include "FileFormat.h"
#include "KeyPress.h"
#include "SaverStore.h"
#include "SequenceFile.h"
#include "WizError.h"

#include <QKeyEvent>
#include <QTimer>

namespace zanto {

namespace {
constexpr int RowStep = ButtonHeight + 9;
constexpr int PreviewWatchMs = 250;
} // namespace

TFormDefine::TFormDefine(Navigator &navigator, WizGlobals &globals)
    : TFormTemplate(navigator, globals, QStringLiteral("TFormDefine"), 5),
      EditComment(new QLineEdit(PanelContainer)),
      LabelComment(new PageLabel("LabelComment", 6, PanelContainer)),
      ComboBoxSelect(new QComboBox(PanelContainer)),
      LabelSelect(new PageLabel("LabelSelect", 5, PanelContainer)),
      SpeedButtonEdit(new SpeedButton("SpeedButtonEdit", 4, PanelContainer)),
      LabelEdit(new PageLabel("LabelEdit", 4, PanelContainer)),
      SpeedButtonPlay(new SpeedButton("SpeedButtonPlay", 7, PanelContainer)),
      LabelPlay(new PageLabel("LabelPlay", 7, PanelContainer)), previewWatch_(new QTimer(this)) {
    EditComment->setObjectName("EditComment");
    EditComment->setFocusPolicy(Qt::StrongFocus);
    ComboBoxSelect->setObjectName("ComboBoxSelect");
    ComboBoxSelect->setEditable(true);
    ComboBoxSelect->setFocusPolicy(Qt::StrongFocus);
    // The typed text is what goes on: no completion, and the list only holds names of the file.
    ComboBoxSelect->setCompleter(nullptr);
    ComboBoxSelect->setInsertPolicy(QComboBox::NoInsert);
    // The combo box has the focus and hands Enter to its line edit past that one's filters.
    ComboBoxSelect->installEventFilter(this);
    ComboBoxSelect->lineEdit()->installEventFilter(this);

    // From top to bottom in the order of the keyboard: the sequence, the comment, then the buttons.
    LabelSelect->setGeometry(16, 40, 200, 42);
    ComboBoxSelect->setGeometry(220, 46, 247, 28);
    LabelComment->setGeometry(16, 82, 451, 22);
    EditComment->setGeometry(16, 104, 451, 28);
    SpeedButtonHelp->move(SpeedButtonHelp->x(), SpeedButtonExit->y() - RowStep);
    LabelHelp->move(LabelHelp->x(), SpeedButtonHelp->y());
    PlaceRow(SpeedButtonPlay, LabelPlay, SpeedButtonHelp->y() - RowStep);
    PlaceRow(SpeedButtonEdit, LabelEdit, SpeedButtonPlay->y() - RowStep);
    LabelSelect->SetLabelFor(ComboBoxSelect);
    // A screen reader names a list by the label that stands for it.
    LabelSelect->setBuddy(ComboBoxSelect);
    LabelComment->SetLabelFor(EditComment);
    setTabOrder(ComboBoxSelect, EditComment);
    setTabOrder(EditComment, SpeedButtonEdit);
    setTabOrder(SpeedButtonEdit, SpeedButtonPlay);
    setTabOrder(SpeedButtonPlay, SpeedButtonHelp);
    setTabOrder(SpeedButtonHelp, SpeedButtonExit);

    OnClick(SpeedButtonEdit, &TFormDefine::SpeedButtonEditClick);
    OnClick(SpeedButtonPlay, &TFormDefine::SpeedButtonPlayClick);
    connect(EditComment, &QLineEdit::textChanged, this, [this] { Handle([this] { EditCommentChange(); }); });
    previewWatch_->setInterval(PreviewWatchMs);
    connect(previewWatch_, &QTimer::timeout, this, [this] { Handle([this] { PreviewWatchTick(); }); });
}

void TFormDefine::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("DEFINE"));
    TitleText = LabelTitle->text();
}

void TFormDefine::ShowSaverName() {
    // The open saver's name follows the title on its line, shortened when the line is full.
    const QString lead = TitleText + QStringLiteral(" \u2013 ");
    const QFontMetrics metrics(LabelTitle->font());
    const int room = LabelTitle->contentsRect().width() - metrics.horizontalAdvance(lead);
    LabelTitle->setText(lead + metrics.elidedText(SaverName, Qt::ElideMiddle, std::max(room, 0)));
}

void TFormDefine::FormClose(CloseAction &action) {
    action = CloseAction::None;
    // A comment that cannot be written is dropped after its error shows once, so the page can be left.
    if (CommentChanged) {
        CommentChanged = false;
        WriteSaverComment(ProjectDir + SaverSettingsFileName, EditComment->text());
    }
    if (CallerPage)
        ReturnTo(CallerPage);
    else
        ReturnToStart();
}

void TFormDefine::SpeedButtonExitClick() {
    close();
}

void TFormDefine::OpenSaver(TFormTemplate *caller, const QString &projectName) {
    CallerPage = caller;
    SaverName = projectName;
    ProjectDir = ProjectFolder(globals_.SaverRoot, projectName);
    EditComment->setText(ReadSaverComment(ProjectDir + SaverSettingsFileName));
    EditComment->home(false);
    ShowSaverName();
    LoadSequenceList();
    ShowPage();
    // A name typed at once replaces the one shown.
    ComboBoxSelect->setFocus();
    ComboBoxSelect->lineEdit()->selectAll();
    // Last, so that filling the field never counts as a change.
    CommentChanged = false;
}

void TFormDefine::ReturnHere() {
    LoadSequenceList();
    ShowPage();
    ComboBoxSelect->lineEdit()->selectAll();
}

void TFormDefine::LoadSequenceList() {
    ComboBoxSelect->clear();
    ComboBoxSelect->clearEditText();
    const QStringList names = ReadSequenceList(SequenceFileIn(ProjectDir));
    ComboBoxSelect->addItems(names);
    if (!names.isEmpty())
        ComboBoxSelect->setCurrentIndex(0);
}

void TFormDefine::AddSequence(const QString &sequenceName) {
    QStringList list;
    for (int i = 0; i < ComboBoxSelect->count(); ++i)
        list.append(ComboBoxSelect->itemText(i));
    if (list.isEmpty())
        return;
    list.front() = sequenceName;
    ::zanto::AddSequence(SequenceFileIn(ProjectDir), list, globals_.MsgBadSeqName);
    ComboBoxSelect->setCurrentIndex(0);
    ComboBoxSelect->setEditText(ComboBoxSelect->itemText(0));
}

void TFormDefine::EditCommentChange() {
    CommentChanged = true;
}

void TFormDefine::SaveCommentWhenChanged() {
    if (CommentChanged)
        WriteSaverComment(ProjectDir + SaverSettingsFileName, EditComment->text());
    CommentChanged = false;
}

void TFormDefine::SpeedButtonEditClick() {
    const QString name = Trimmed(ComboBoxSelect->currentText());
    if (name.isEmpty())
        return;
    const bool listed = ComboBoxSelect->findText(name, Qt::MatchFixedString) >= 0;
    // A name the file cannot hold is refused before anything is written.
    if (!listed && !IsValidSequenceName(name))
        throw WizError(globals_.MsgBadSeqName);
    SaveCommentWhenChanged();
    if (!listed) {
        ComboBoxSelect->insertItem(0, name);
        AddSequence(name);
    }
    navigator_.OpenSequenceActions(ProjectDir, ComboBoxSelect->currentText());
    hide();
}

void TFormDefine::SpeedButtonPlayClick() {
    ProcessMessages();
    StartPreview(ProjectDir, &PreviewProcess);
    if (PreviewProcess > 0)
        previewWatch_->start();
}

void TFormDefine::PreviewWatchTick() {
    if (PreviewRunning(PreviewProcess))
        return;
    previewWatch_->stop();
    PreviewProcess = 0;
    // Without a window manager nobody gives the keyboard back when the saver's window goes.
    navigator_.BringToFront();
}

bool TFormDefine::eventFilter(QObject *watched, QEvent *event) {
    // Enter in the sequence name goes on with that sequence, as the edit button does.
    if (event->type() == QEvent::KeyPress &&
        (watched == ComboBoxSelect || watched == ComboBoxSelect->lineEdit())) {
        const std::optional<char16_t> typed = TypedCharacter(*static_cast<QKeyEvent *>(event));
        if (typed == KeyEnter) {
            Handle([this] { SpeedButtonEditClick(); });
            return true;
        }
    }
    return TFormTemplate::eventFilter(watched, event);
}

} // namespace zanto
