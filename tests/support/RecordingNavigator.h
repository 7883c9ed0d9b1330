#pragma once
// A navigator for a page built alone: it records what the page asks for, one line a request, and
// answers from what the test sets (the target folder picked, how a copy ends).
#include "CopyEngine.h"
#include "Navigator.h"

#include <QStringList>

namespace zanto::test {

class RecordingNavigator : public Navigator {
public:
    bool IsMainWindow(const TFormTemplate *page) const override;
    void ShowStart() override;
    void BringToFront() override;
    bool ShowNewSaver() override;
    bool ShowSaverSelection() override;
    bool ShowInstall() override;
    void OpenSaver(TFormTemplate *caller, const QString &projectName) override;
    void ReturnToSaver() override;
    void OpenSequenceActions(const QString &saverDir, const QString &sequenceName) override;
    void EditSequence(const QString &saverDir, const QString &sequenceName) override;
    void OrderSequence(const QString &saverDir, const QString &sequenceName) override;
    std::optional<QString> PickTargetFolder() override;
    void ShowCopyPage(bool shown) override;
    CopyOutcome CopyFolders(const std::vector<CopyStep> &steps) override;

    // The requests in order, as "ShowStart", "OpenSaver TFormNew Birds", "EditSequence <dir> Birds",
    // "CopyFolders <source> -> <target> <masks>" (one line a step)...
    QStringList requests;
    // What the answers are.
    const TFormTemplate *mainWindow = nullptr;
    bool pagesMade = true;
    std::optional<QString> targetFolder;
    CopyOutcome copyOutcome = CopyOutcome::Completed;
};

} // namespace zanto::test
