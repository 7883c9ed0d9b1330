#pragma once
// The copy page: runs the copy engine and shows what it does, the activity line, the name of the
// file being copied and a progress bar of the bytes, with a stop button. It is shown by the install
// page around its copies and never closes on request.
#include "CopyEngine.h"
#include "Template.h"

#include <QProgressBar>

namespace zanto {

class TFormCopyDir : public TFormTemplate, public CopyObserver {
    Q_OBJECT
public:
    TFormCopyDir(Navigator &navigator, WizGlobals &globals);
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    // The stop: asks whether to stop the running copy.
    void SpeedButtonExitClick() override;

    // Copies the files of `sourceDir` matching `masks` into `targetDir` (both ending with the
    // separator) as one step of `transaction`, and tells how the copy ended; a step that does not
    // complete puts back the whole transaction. Raises the engine's errors.
    CopyOutcome CopyFiles(const QString &sourceDir, const QString &targetDir, const QString &masks,
                          CopyTransaction &transaction);
    // The steps as one transaction of their own, kept when every step completed.
    CopyOutcome CopyFiles(const std::vector<CopyStep> &steps);
    // One folder's files as a transaction of its own.
    CopyOutcome CopyFiles(const QString &sourceDir, const QString &targetDir, const QString &masks);
    // Where a transaction notes its backup folder for the next start.
    static QString InstallRegister();

    // What the engine shows and asks.
    void ShowActivity(const QString &text) override;
    void ShowFileName(const QString &name) override;
    void ShowProgress(std::int64_t doneBytes, std::int64_t totalBytes) override;
    void BringToFront() override;
    BoxButton Ask(CopyBox box, const BoxRequest &request) override;
    void ProcessMessages() override;

private:
    CopyTexts Texts() const;

    PageLabel *LabelActivity;
    PageLabel *LabelFileName;
    QProgressBar *ProgressBarFull;
    CopyEngine *engine_ = nullptr; // the running call's, while one runs
};

} // namespace zanto
