#include "Select.h"

#include "ProfileFile.h"
#include "SaverStore.h"
#include "WizError.h"

namespace zanto {

namespace {
constexpr int RowStep = ButtonHeight + 9;

// Keeps the list in alphabetical order without regard to letter case, whatever order names come in.
void AddSorted(QComboBox &list, const QString &name) {
    // Walks back from the end past each name that sorts after the new one. With "alpha" and
    // "Gamma" listed, "beta" passes "Gamma", stops at "alpha" and goes in at 1. Names equal but
    // for case keep their order of arrival.
    int at = list.count();
    while (at > 0 && list.itemText(at - 1).compare(name, Qt::CaseInsensitive) > 0)
        --at;
    list.insertItem(at, name);
}
} // namespace

TFormSelectSaver::TFormSelectSaver(Navigator &navigator, WizGlobals &globals)
    : TFormTemplate(navigator, globals, QStringLiteral("TFormSelectSaver"), 0),
      ComboBoxSaverName(new QComboBox(PanelContainer)),
      LabelSaverName(new PageLabel("LabelSaverName", 5, PanelContainer)),
      EditComment(new QLineEdit(PanelContainer)),
      LabelComment(new PageLabel("LabelComment", 6, PanelContainer)),
      SpeedButtonDefine(new SpeedButton("SpeedButtonDefine", 4, PanelContainer)),
      LabelDefine(new PageLabel("LabelDefine", 4, PanelContainer)),
      SpeedButtonDel(new SpeedButton("SpeedButtonDel", 7, PanelContainer)),
      LabelDelete(new PageLabel("LabelDelete", 7, PanelContainer)) {
    ComboBoxSaverName->setObjectName("ComboBoxSaverName");
    ComboBoxSaverName->setEditable(false);
    ComboBoxSaverName->setFocusPolicy(Qt::StrongFocus);
    EditComment->setObjectName("EditComment");
    MakeReadOnlyField(*EditComment);

    // From top to bottom in the order of the keyboard: the comment, the list, then the buttons.
    LabelComment->setGeometry(16, 44, 451, 22);
    EditComment->setGeometry(16, 66, 451, 28);
    LabelSaverName->setGeometry(16, 102, 120, 28);
    ComboBoxSaverName->setGeometry(140, 102, 327, 28);
    SpeedButtonHelp->move(SpeedButtonHelp->x(), SpeedButtonExit->y() - RowStep);
    LabelHelp->move(LabelHelp->x(), SpeedButtonHelp->y());
    PlaceRow(SpeedButtonDel, LabelDelete, SpeedButtonHelp->y() - RowStep);
    PlaceRow(SpeedButtonDefine, LabelDefine, SpeedButtonDel->y() - RowStep);
    LabelComment->SetLabelFor(EditComment);
    LabelSaverName->SetLabelFor(ComboBoxSaverName);
    // A screen reader names a list by the label that stands for it.
    LabelSaverName->setBuddy(ComboBoxSaverName);
    setTabOrder(EditComment, ComboBoxSaverName);
    setTabOrder(ComboBoxSaverName, SpeedButtonDefine);
    setTabOrder(SpeedButtonDefine, SpeedButtonDel);
    setTabOrder(SpeedButtonDel, SpeedButtonHelp);
    setTabOrder(SpeedButtonHelp, SpeedButtonExit);

    OnClick(SpeedButtonDefine, &TFormSelectSaver::SpeedButtonDefineClick);
    OnClick(SpeedButtonDel, &TFormSelectSaver::SpeedButtonDelClick);
    // A choice by mouse, by the arrow keys or by typing a name's first letters.
    connect(ComboBoxSaverName, &QComboBox::activated, this,
            [this] { Handle([this] { ComboBoxSaverNameClick(); }); });
}

void TFormSelectSaver::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("SELECT"));
    // The delete question names the saver; a catalogue without it asks the common question.
    delQuestion_ =
        PipeToLineBreak(ProfileFile(globals_.CatalogPath())
                            .ReadString(QStringLiteral("SELECT"), QStringLiteral("DelQuestion"), {}));
    if (delQuestion_.isEmpty())
        delQuestion_ = globals_.MsgDel;
}

void TFormSelectSaver::FormClose(CloseAction &action) {
    action = CloseAction::None;
    ReturnToStart();
}

void TFormSelectSaver::SpeedButtonExitClick() {
    close();
}

void TFormSelectSaver::ShowSavers() {
    ComboBoxSaverName->clear();
    EditComment->clear();
    for (const QString &name : ListSaverProjects(globals_.SaverRoot))
        AddSorted(*ComboBoxSaverName, name);
    ProcessMessages();
    if (ComboBoxSaverName->count() > 0) {
        ComboBoxSaverName->setCurrentIndex(0);
        ProcessMessages();
        ShowCommentOfChosen();
    }
    ShowPage();
    // The list is what the page is for; the comment beside it is only read.
    ComboBoxSaverName->setFocus();
}

void TFormSelectSaver::ComboBoxSaverNameClick() {
    ShowCommentOfChosen();
}

void TFormSelectSaver::ShowCommentOfChosen() {
    EditComment->setText(
        ReadSaverComment(SaverSettingsFile(globals_.SaverRoot, ComboBoxSaverName->currentText())));
    // Puts the cursor at the start without selecting, so a long comment is read from its
    // beginning.
    EditComment->home(false);
}

void TFormSelectSaver::SpeedButtonDefineClick() {
    if (ComboBoxSaverName->count() == 0)
        return;
    navigator_.OpenSaver(this, ComboBoxSaverName->currentText());
    hide();
}

void TFormSelectSaver::SpeedButtonDelClick() {
    if (ComboBoxSaverName->count() == 0)
        return;
    if (!globals_.AskDelete(globals_.MsgSure,
                            FillPlaceholders(delQuestion_, {ComboBoxSaverName->currentText()})))
        return;
    DeleteSaverProject(globals_.SaverRoot, ComboBoxSaverName->currentText(), ProcessMessages);
    ShowSavers();
}

} // namespace zanto
