#pragma once
// The set of pages: each is created once at start-up, hidden, and lives until the program ends.
// Pages reach one another through it, as their Navigator. It and every page share the one
// WizGlobals of the program.
#include "Navigator.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace zanto {

class TFormTemplate;
class WizGlobals;
class TFormStarting;
class TFormNew;
class TFormDefine;
class TFormSelectSaver;
class TFormEdit;
class TFormInstall;
class TFormCopyDir;
class TFormSelAction;
class TFormOrderBMP;
class TFormDirSelect;

class Wizard : public Navigator {
public:
    explicit Wizard(WizGlobals &globals);
    ~Wizard() override;
    Wizard(const Wizard &) = delete;
    Wizard &operator=(const Wizard &) = delete;

    // Creates every page, hidden, in start-up order and runs its creation. A page whose creation
    // fails is reported in the error box and the next one goes on; ProgramExit passes through.
    void CreatePages();
    // The same in two steps, so that the start page shows before the others exist: the start page;
    // then every other page (once; later calls do nothing).
    void CreateStartPage();
    void CreateOtherPages();
    // Creates the other pages as soon as the start page's first paint is done.
    void CreateOtherPagesAfterFirstPaint();
    // Work that the start page does not need but every other page does: run once, just before the
    // other pages are made, inside the error report.
    void RunBeforeOtherPages(std::function<void()> work) { beforeOtherPages_ = std::move(work); }
    // Creates the other pages unless they exist; false when the program must end instead.
    bool EnsureOtherPages();
    const std::vector<TFormTemplate *> &Pages() const { return all_; }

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

    TFormStarting *FormStarting = nullptr;
    TFormNew *FormNew = nullptr;
    TFormDefine *FormDefine = nullptr;
    TFormSelectSaver *FormSelectSaver = nullptr;
    TFormEdit *FormEdit = nullptr;
    TFormInstall *FormInstall = nullptr;
    TFormCopyDir *FormCopyDir = nullptr;
    TFormSelAction *FormSelAction = nullptr;
    TFormOrderBMP *FormOrderBMP = nullptr;
    TFormDirSelect *FormDirSelect = nullptr;

private:
    template <typename Page> Page *Create();
    // Runs `show` once the other pages exist; false when they cannot be made.
    bool ShowOnceMade(const std::function<void()> &show);
    WizGlobals &globals_;
    std::function<void()> beforeOtherPages_;
    std::vector<std::unique_ptr<TFormTemplate>> owned_;
    std::vector<TFormTemplate *> all_;
};

} // namespace zanto
