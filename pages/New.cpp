/*
 * Takes a comment and a project name, filters the keys typed into both fields, and builds the
 * project on disk before opening it on the definition page. Key presses reach the event filter
 * first, which turns them into characters and lets the key rules drop or act on them. Enter in
 * either field and the Define button end in the same SpeedButtonDefineClick, which checks the name
 * again because pasted text does not pass the rules character by character.
 */
#include "New.h"

#include "FileFormat.h"
#include "KeyPress.h"
#include "SaverStore.h"
#include "SequenceFile.h"
#include "WizError.h"

#include <QKeyEvent>

namespace zanto {

namespace {
constexpr int MaxNameLength = 8;

// Limited to ASCII on purpose of the name rule: a letter such as "é" is refused, which a Unicode
// letter test would accept.
bool IsAsciiLetterOrDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
} // namespace

TFormNew::TFormNew(Navigator &navigator, WizGlobals &globals)
    : TFormTemplate(navigator, globals, QStringLiteral("TFormNew"), 2),
      EditSaverName(new QLineEdit(PanelContainer)),
      LabelSaverName(new PageLabel("LabelSaverName", 5, PanelContainer)),
      EditComment(new QLineEdit(PanelContainer)),
      LabelComment(new PageLabel("LabelComment", 6, PanelContainer)),
      SpeedButtonDefine(new SpeedButton("SpeedButtonDefine", 4, PanelContainer)),
      LabelDefine(new PageLabel("LabelDefine", 4, PanelContainer)) {
    EditSaverName->setObjectName("EditSaverName");
    EditComment->setObjectName("EditComment");
    // From top to bottom in the order of the keyboard: the comment, the name, then the buttons.
    LabelComment->setGeometry(16, 46, 451, 22);
    EditComment->setGeometry(16, 70, 451, 28);
    LabelSaverName->setGeometry(16, 108, 260, 42);
    EditSaverName->setGeometry(280, 115, 187, 28);
    PlaceRow(SpeedButtonDefine, LabelDefine, SpeedButtonHelp->y() - ButtonHeight - 12);
    LabelComment->SetLabelFor(EditComment);
    LabelSaverName->SetLabelFor(EditSaverName);
    for (QLineEdit *field : {EditComment, EditSaverName}) {
        field->setFocusPolicy(Qt::StrongFocus);
        field->installEventFilter(this);
    }
    // Composed characters would pass by the key rule of the name field.
    EditSaverName->setAttribute(Qt::WA_InputMethodEnabled, false);
    setTabOrder(EditComment, EditSaverName);
    setTabOrder(EditSaverName, SpeedButtonDefine);
    setTabOrder(SpeedButtonDefine, SpeedButtonHelp);
    setTabOrder(SpeedButtonHelp, SpeedButtonExit);

    OnClick(SpeedButtonDefine, &TFormNew::SpeedButtonDefineClick);
}

void TFormNew::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("NEW"));
}

void TFormNew::FormClose(CloseAction &action) {
    action = CloseAction::None;
    ReturnToStart();
}

void TFormNew::SpeedButtonExitClick() {
    close();
}

void TFormNew::ShowBlank() {
    EditComment->clear();
    EditSaverName->clear();
    ShowPage();
    EditComment->setFocus();
}

// Returning true keeps the key from the field, false lets the field handle it. Keys that type no
// character, such as the arrows, pass untouched.
bool TFormNew::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || (watched != EditSaverName && watched != EditComment))
        return TFormTemplate::eventFilter(watched, event);
    const std::optional<char16_t> typed = TypedCharacter(*static_cast<QKeyEvent *>(event));
    if (!typed)
        return false;
    char16_t key = *typed;
    const bool ran = Handle([&] {
        if (watched == EditSaverName)
            EditSaverNameKeyPress(key);
        else
            EditCommentKeyPress(key);
    });
    // A key whose rule ended with an error is swallowed as well, like one set to 0.
    return !ran || key == 0;
}

void TFormNew::EditSaverNameKeyPress(char16_t &key) {
    // Only characters from 32 up are tested, so Backspace (8) and Ctrl+V (22) still work in a full
    // field. With "HOLIDAY1" entered, a further "2" finds the size at 8 and is dropped.
    if (key >= 32 && (!IsAsciiLetterOrDigit(key) || EditSaverName->text().size() >= MaxNameLength)) {
        key = 0;
        return;
    }
    if (key == KeyEnter) {
        // Cleared before the call, so Enter counts as used whatever the click does.
        key = 0;
        SpeedButtonDefineClick();
    } else if (key == KeyEscape) {
        key = 0;
        EditSaverName->clear();
    }
}

void TFormNew::EditCommentKeyPress(char16_t &key) {
    if (key == KeyEnter) {
        key = 0;
        SpeedButtonDefineClick();
    } else if (key == KeyEscape) {
        key = 0;
        EditComment->clear();
    }
}

// All checks on the name come before the first folder is made, so a refused name leaves nothing on
// disk.
void TFormNew::SpeedButtonDefineClick() {
    const QString name = Trimmed(EditSaverName->text());
    if (name.isEmpty())
        return;
    // A pasted name could leave the saver root or make a folder no one can type.
    if (!IsNewProjectName(name))
        throw WizError(globals_.MsgBadSaverName);
    if (!ProjectNameFits(globals_.SaverRoot, name))
        throw WizError(globals_.MsgSaverNameTooLong);
    const QString projectFolder = ProjectFolder(globals_.SaverRoot, name);
    if (!MakeProjectFolder(projectFolder))
        return;
    // The picture folder lies inside the project folder, which therefore has to be made first.
    const QString pictureFolder = PictureFolderIn(projectFolder);
    if (!MakeProjectFolder(pictureFolder))
        return;
    CopyEngineIntoProject(globals_.AppDir, projectFolder);
    const QString settingsFile = projectFolder + SaverSettingsFileName;
    // The settings file has to be there before the comment is written into it.
    CreateSaverSettingsWhenAbsent(settingsFile);
    WriteSaverComment(settingsFile, EditComment->text());
    CreateSequenceFile(pictureFolder + SequenceFileName);
    // Hiding comes last: if opening the project throws, this page stays visible with its fields
    // filled in.
    navigator_.OpenSaver(this, name);
    hide();
}

} // namespace zanto
