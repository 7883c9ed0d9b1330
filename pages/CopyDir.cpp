/*
 * Runs the copy engine on behalf of a caller and acts as the engine's observer, so progress,
 * questions and event processing come back to this page while the copy call is still on the stack.
 * The CopyFiles overloads narrow down to one that builds an engine for a single step within a
 * transaction. That engine is published in engine_ for the length of the call, which is how the
 * stop button finds it. A list of steps shares one transaction, committed only after the last step
 * completes.
 */
#include "CopyDir.h"

#include "WizGlobals.h"

#include <algorithm>

namespace zanto {

TFormCopyDir::TFormCopyDir(Navigator &navigator, WizGlobals &globals)
    : TFormTemplate(navigator, globals, QStringLiteral("TFormCopyDir"), 0),
      LabelActivity(new PageLabel("LabelActivity", 4, PanelContainer)),
      LabelFileName(new PageLabel("LabelFileName", 0, PanelContainer)),
      ProgressBarFull(new QProgressBar(PanelContainer)) {
    constexpr int Left = 16;
    constexpr int Width = PanelWidth - 2 * Left;
    LabelActivity->setGeometry(Left, 60, Width, 24);
    LabelActivity->setWordWrap(false);
    LabelFileName->setGeometry(Left, 92, Width, 24);
    LabelFileName->setWordWrap(false);
    ProgressBarFull->setObjectName("ProgressBarFull");
    ProgressBarFull->setGeometry(Left, 128, Width, 24);
    ProgressBarFull->setOrientation(Qt::Horizontal);
    // A range of 0 to 1 at value 0 draws an empty bar until the first progress report.
    ProgressBarFull->setRange(0, 1);
    ProgressBarFull->setValue(0);
    // A screen reader names the bar by the activity line above it.
    LabelActivity->SetLabelFor(ProgressBarFull);
    setTabOrder(SpeedButtonHelp, SpeedButtonExit);
}

void TFormCopyDir::FormCreate() {
    TFormTemplate::FormCreate();
    LoadPageTexts(QStringLiteral("COPYDIR"));
}

void TFormCopyDir::FormClose(CloseAction &action) {
    action = CloseAction::None;
}

// Does nothing when no copy runs.
void TFormCopyDir::SpeedButtonExitClick() {
    if (engine_ != nullptr)
        engine_->Stop();
}

// Gathered anew for each engine, so a copy uses the messages as they stand when it starts.
CopyTexts TFormCopyDir::Texts() const {
    CopyTexts t;
    t.MsgCopyFile = globals_.MsgCopyFile;
    t.MsgPrepareFile = globals_.MsgPrepareFile;
    t.MsgNotEnougf = globals_.MsgNotEnougf;
    t.MsgCopyAnyHow = globals_.MsgCopyAnyHow;
    t.MsgReadOnly = globals_.MsgReadOnly;
    t.MsgDirNotExists = globals_.MsgDirNotExists;
    t.MsgError = globals_.MsgError;
    t.MsgInsert = globals_.MsgInsert;
    t.MsgCantCopy = globals_.MsgCantCopy;
    t.MsgTooBig = globals_.MsgTooBig;
    t.MsgCantWrite = globals_.MsgCantWrite;
    t.MsgStopIt = globals_.MsgStopIt;
    t.MsgStopped = globals_.MsgStopped;
    t.MsgSure = globals_.MsgSure;
    t.MsgCopyFailed = globals_.MsgCopyFailed;
    t.MsgNotRestored = globals_.MsgNotRestored;
    t.MsgLinkedFolder = globals_.MsgLinkedFolder;
    t.MsgTitle = globals_.MsgTitle;
    return t;
}

CopyOutcome TFormCopyDir::CopyFiles(const QString &sourceDir, const QString &targetDir, const QString &masks,
                                    CopyTransaction &transaction) {
    CopyEngine engine(*this, globals_.drives, Texts(), InstallRegister());
    // The stop button reaches the engine only while this call runs.
    struct Running {
        // The destructor clears the pointer on a normal return and on an exception alike. Being
        // declared after the engine, it runs before the engine is destroyed, so engine_ never
        // points to a dead one.
        CopyEngine *&slot;
        ~Running() { slot = nullptr; }
    } running{engine_};
    engine_ = &engine;
    return engine.CopyFiles(sourceDir, targetDir, masks, transaction);
}

CopyOutcome TFormCopyDir::CopyFiles(const std::vector<CopyStep> &steps) {
    CopyTransaction own(InstallRegister());
    // If the second of three steps does not complete, the third never starts and Commit is
    // skipped. An empty list commits at once and counts as completed.
    for (const CopyStep &step : steps) {
        const CopyOutcome outcome = CopyFiles(step.sourceDir, step.targetDir, step.masks, own);
        if (outcome != CopyOutcome::Completed)
            return outcome;
    }
    own.Commit();
    return CopyOutcome::Completed;
}

CopyOutcome TFormCopyDir::CopyFiles(const QString &sourceDir, const QString &targetDir,
                                    const QString &masks) {
    // The double braces build a list of one step, which selects the overload that owns its
    // transaction.
    return CopyFiles({{sourceDir, targetDir, masks}});
}

QString TFormCopyDir::InstallRegister() {
    return UserDataFolder() + QStringLiteral("Installs/");
}

void TFormCopyDir::ShowActivity(const QString &text) {
    LabelActivity->setText(text);
}

void TFormCopyDir::ShowFileName(const QString &name) {
    LabelFileName->setText(name);
}

void TFormCopyDir::ShowProgress(std::int64_t doneBytes, std::int64_t totalBytes) {
    // The bar counts in int, so the 64-bit byte counts are scaled first. The range is set before
    // the value because QProgressBar ignores a value outside its current range.
    const ProgressSteps steps = ScaleProgress(doneBytes, totalBytes);
    // A range of 0 would turn the bar into a busy indicator: nothing to copy shows an empty bar.
    ProgressBarFull->setRange(0, std::max(steps.maximum, 1));
    ProgressBarFull->setValue(steps.value);
}

void TFormCopyDir::BringToFront() {
    ShowPage();
    // Puts the keyboard on the stop button.
    SpeedButtonExit->setFocus();
}

// The kind of box makes no difference here: each request goes to the same dialog service.
BoxButton TFormCopyDir::Ask(CopyBox, const BoxRequest &request) {
    return globals_.dialogs.ShowBox(request);
}

void TFormCopyDir::ProcessMessages() {
    // The qualified name reaches the free function; without it the method would call itself
    // endlessly.
    zanto::ProcessMessages();
}

} // namespace zanto
