/*
 * Builds and runs the page of actions on one sequence. OpenSequence stores the saver folder and
 * sequence name that the click handlers later pass on, so it has to run before they are of use.
 * Edit, order and delete hand over through the navigator and then hide this page, while the
 * preview leaves it on screen. Exit goes through close() and the template's closeEvent to
 * FormClose, which returns to the saver.
 */
#include "SelAction.h"

#include "FontUtil.h"
#include "ProfileFile.h"
#include "SaverStore.h"
#include "SequenceFile.h"
#include "WizError.h"

namespace zanto {

namespace {
constexpr int FieldTop = 44;
constexpr int FieldHeight = 26;
constexpr int NameLabelWidth = 120;
constexpr int RowStep = ButtonHeight + 12;
constexpr int PlayWidth = 110;
} // namespace

TFormSelAction::TFormSelAction(Navigator &navigator, WizGlobals &globals)
    : TFormTemplate(navigator, globals, QStringLiteral("TFormSelAction"), 0),
      EditName(new QLineEdit(PanelContainer)), LabelName(new PageLabel("LabelName", 7, PanelContainer)),
      SpeedButtonEdit(new SpeedButton("SpeedButtonEdit", 4, PanelContainer)),
      LabelEdit(new PageLabel("LabelEdit", 4, PanelContainer)),
      SpeedButtonDelete(new SpeedButton("SpeedButtonDelete", 6, PanelContainer)),
      LabelDelete(new PageLabel("LabelDelete", 6, PanelContainer)),
      SpeedButtonOrder(new SpeedButton("SpeedButtonOrder", 5, PanelContainer)),
      LabelOrder(new PageLabel("LabelOrder", 5, PanelContainer)),
      SpeedButtonPlay(new SpeedButton("SpeedButtonPlay", 8, PanelContainer)),
      previewWatch_(new PreviewWatch(this, [this] { navigator_.BringToFront(); })) {
    EditName->setObjectName("EditName");
    MakeReadOnlyField(*EditName);
    const int margin = SpeedButtonExit->x();
    LabelName->setGeometry(margin, FieldTop, NameLabelWidth, FieldHeight);
    // The preview button stands at the end of the name's row, for want of a row of its own.
    const int fieldX = margin + NameLabelWidth + 4;
    // With a margin of 16 the field starts at 140 and the button at 357, so the field is 357 - 6 -
    // 140 = 211 wide.
    const int playX = PanelWidth - margin - PlayWidth;
    EditName->setGeometry(fieldX, FieldTop, playX - 6 - fieldX, FieldHeight);
    SpeedButtonPlay->setGeometry(playX, FieldTop - 2, PlayWidth, FieldHeight + 4);
    LabelName->SetLabelFor(EditName);

    // From top to bottom: edit, delete, order, then the template's help and exit.
    const int helpY = SpeedButtonHelp->y();
    // Help stands at y 247 and RowStep is 57, which puts order at 190, delete at 133 and edit at
    // 76, just below the preview button's end at 72.
    PlaceRow(SpeedButtonOrder, LabelOrder, helpY - RowStep);
    PlaceRow(SpeedButtonDelete, LabelDelete, helpY - 2 * RowStep);
    PlaceRow(SpeedButtonEdit, LabelEdit, helpY - 3 * RowStep);
    setTabOrder(EditName, SpeedButtonPlay);
    setTabOrder(SpeedButtonPlay, SpeedButtonEdit);
    setTabOrder(SpeedButtonEdit, SpeedButtonDelete);
    setTabOrder(SpeedButtonDelete, SpeedButtonOrder);
    setTabOrder(SpeedButtonOrder, SpeedButtonHelp);
    setTabOrder(SpeedButtonHelp, SpeedButtonExit);

    OnClick(SpeedButtonEdit, &TFormSelAction::SpeedButtonEditClick);
    OnClick(SpeedButtonOrder, &TFormSelAction::SpeedButtonOrderClick);
    OnClick(SpeedButtonDelete, &TFormSelAction::SpeedButtonDeleteClick);
    OnClick(SpeedButtonPlay, &TFormSelAction::SpeedButtonPlayClick);
}

void TFormSelAction::FormCreate() {
    TFormTemplate::FormCreate();
    // The preview button gets its caption here, but no label passes it a description, which is why
    // L08 is read separately below.
    LoadPageTexts(QStringLiteral("ACTION"));
    // The preview button has no label beside it: what it does is its tooltip and description.
    const QString says = ProfileFile(globals_.CatalogPath())
                             .ReadString(QStringLiteral("ACTION"), QStringLiteral("L08"), QString());
    SpeedButtonPlay->setToolTip(says);
    DescribeControl(*SpeedButtonPlay, says, false);
    // The delete question names the sequence; a catalogue without it asks the common question.
    delQuestion_ =
        PipeToLineBreak(ProfileFile(globals_.CatalogPath())
                            .ReadString(QStringLiteral("ACTION"), QStringLiteral("DelQuestion"), {}));
    if (delQuestion_.isEmpty())
        delQuestion_ = globals_.MsgDel;
}

void TFormSelAction::FormClose(CloseAction &action) {
    // None makes closeEvent ignore the event, so the page has to hide itself. An error in
    // ReturnToSaver skips hide() and the page stays.
    action = CloseAction::None;
    navigator_.ReturnToSaver();
    hide();
}

void TFormSelAction::SpeedButtonExitClick() {
    close();
}

void TFormSelAction::OpenSequence(const QString &saverDir, const QString &sequenceName) {
    EditName->setText(sequenceName);
    // A long name shows its beginning rather than its end.
    EditName->setCursorPosition(0);
    SaverDir = saverDir;
    SequenceName = sequenceName;
    ShowPage();
    // This follows ShowPage, which by itself would keep the control focused last time; each
    // opening starts on edit.
    SpeedButtonEdit->setFocus();
}

void TFormSelAction::SpeedButtonEditClick() {
    navigator_.EditSequence(SaverDir, SequenceName);
    hide();
}

void TFormSelAction::SpeedButtonOrderClick() {
    navigator_.OrderSequence(SaverDir, SequenceName);
    hide();
}

void TFormSelAction::SpeedButtonPlayClick() {
    qint64 process = 0;
    StartSequencePreview(SaverDir, SequenceName, 1, &process);
    previewWatch_->Watch(process);
}

void TFormSelAction::SpeedButtonDeleteClick() {
    if (!globals_.AskDelete(globals_.MsgSure, FillPlaceholders(delQuestion_, {SequenceName})))
        return;
    if (!DeleteSequence(SequenceFileIn(SaverDir), SequenceName))
        return; // not listed: the file is as it was and the page stays
    globals_.ShowDone();
    navigator_.ReturnToSaver();
    hide();
}

} // namespace zanto
