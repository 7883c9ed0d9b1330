/*
 * Builds the wizard's pages, keeps them alive and passes calls from one page to another. The start
 * page comes first; the others follow after its first finished paint or when something asks for
 * one of them, whichever is sooner, and both ways lead through EnsureOtherPages to
 * CreateOtherPages. Create takes ownership of each page and lists it in creation order, which the
 * destructor and BringToFront walk backwards. A page pointer stays null until its page is made.
 */
#include "Wizard.h"

#include "CopyDir.h"
#include "Define.h"
#include "DirSel.h"
#include "Edit.h"
#include "Install.h"
#include "New.h"
#include "Order.h"
#include "SelAction.h"
#include "Select.h"
#include "Starting.h"

#include "Handler.h"
#include "WizError.h"
#include "WizGlobals.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <utility>

namespace zanto {

Wizard::Wizard(WizGlobals &globals) : globals_(globals) {}

Wizard::~Wizard() {
    // Pages go in reverse order of creation.
    while (!owned_.empty())
        owned_.pop_back();
}

template <typename Page> Page *Wizard::Create() {
    auto page = std::make_unique<Page>(*this, globals_);
    Page *raw = page.get();
    // Every page opens on the primary monitor, whatever monitor holds the desktop's top-left corner.
    if (QScreen *primary = QGuiApplication::primaryScreen())
        raw->setScreen(primary);
    // Stored before FormCreate runs, so a page whose creation throws still has an owner and its
    // place in the list.
    owned_.push_back(std::move(page));
    all_.push_back(raw);
    try {
        raw->FormCreate();
    } catch (const WizError &error) {
        ShowErrorReport(globals_.dialogs, error.Text());
    }
    return raw;
}

void Wizard::CreatePages() {
    CreateStartPage();
    CreateOtherPages();
}

void Wizard::CreateStartPage() {
    FormStarting = Create<TFormStarting>();
}

void Wizard::CreateOtherPages() {
    // FormNew is the first pointer set below, so a non-null value shows that an earlier call got
    // this far.
    if (FormNew != nullptr)
        return;
    // The exchange empties the member before the work starts, so the work cannot run twice, even
    // when an exception leaves it.
    if (const std::function<void()> work = std::exchange(beforeOtherPages_, nullptr))
        RunHandler(globals_.dialogs, work);
    FormNew = Create<TFormNew>();
    FormDefine = Create<TFormDefine>();
    FormSelectSaver = Create<TFormSelectSaver>();
    FormEdit = Create<TFormEdit>();
    FormInstall = Create<TFormInstall>();
    FormCopyDir = Create<TFormCopyDir>();
    FormSelAction = Create<TFormSelAction>();
    FormOrderBMP = Create<TFormOrderBMP>();
    FormDirSelect = Create<TFormDirSelect>();
}

namespace {
// Runs a task once, after a page's first drawing is finished: once it is painted while its window
// is active, so its focus mark is drawn too (or a second after its first paint, when the window
// system never makes it active).
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget &widget, std::function<void()> task)
        : QObject(&widget), widget_(widget), task_(std::move(task)) {
        // Installed on the application because the first paint may go to a child widget of the
        // page; eventFilter picks this page's paints out by their window.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Paint || !task_ || !watched->isWidgetType() ||
            static_cast<QWidget *>(watched)->window() != &widget_)
            return false;
        if (widget_.isActiveWindow()) {
            Run();
        } else if (!fallbackArmed_) {
            fallbackArmed_ = true;
            // If the page is painted inactive now and active 300 ms later, the task starts at 300
            // ms and this timer finds nothing left to do.
            QTimer::singleShot(1000, this, [this] { Run(); });
        }
        return false;
    }

private:
    void Run() {
        if (!task_)
            return;
        qApp->removeEventFilter(this);
        // Queued: the paint is finished and sent before the task starts.
        QTimer::singleShot(0, &widget_, std::move(task_));
        // A moved-from std::function has no fixed state, so it is emptied here for the checks of
        // task_ to hold until deleteLater takes effect.
        task_ = nullptr;
        deleteLater();
    }

    QWidget &widget_;
    bool fallbackArmed_ = false;
    std::function<void()> task_;
};
} // namespace

void Wizard::CreateOtherPagesAfterFirstPaint() {
    if (FormStarting == nullptr)
        return;
    // The page is its parent and it deletes itself after its run, so nothing here needs to keep
    // the pointer.
    new AfterFirstPaint(*FormStarting, [this] { EnsureOtherPages(); });
}

bool Wizard::EnsureOtherPages() {
    try {
        CreateOtherPages();
        return true;
    } catch (const ProgramExit &exit) {
        // exit only asks the event loop to end and then returns, so callers need the false to keep
        // off pages that may not exist.
        QCoreApplication::exit(exit.code);
        return false;
    }
}

bool Wizard::IsMainWindow(const TFormTemplate *page) const {
    // Before the start page is made FormStarting is null as well, and without the first test a
    // null page would match it.
    return page != nullptr && page == static_cast<const TFormTemplate *>(FormStarting);
}

void Wizard::ShowStart() {
    if (FormStarting)
        FormStarting->ShowPage();
}

// The callers' lambdas read their page pointer only when `show` runs, after the pages are made; a
// pointer passed in directly could still be null.
bool Wizard::ShowOnceMade(const std::function<void()> &show) {
    if (!EnsureOtherPages())
        return false;
    show();
    return true;
}

bool Wizard::ShowNewSaver() {
    return ShowOnceMade([this] { FormNew->ShowBlank(); });
}

bool Wizard::ShowSaverSelection() {
    return ShowOnceMade([this] { FormSelectSaver->ShowSavers(); });
}

bool Wizard::ShowInstall() {
    return ShowOnceMade([this] { FormInstall->ShowSavers(); });
}

// Uses its page without a check, as do the calls below that go straight to a page: the other pages
// must have been made.
void Wizard::OpenSaver(TFormTemplate *caller, const QString &projectName) {
    FormDefine->OpenSaver(caller, projectName);
}

void Wizard::ReturnToSaver() {
    FormDefine->ReturnHere();
}

void Wizard::OpenSequenceActions(const QString &saverDir, const QString &sequenceName) {
    FormSelAction->OpenSequence(saverDir, sequenceName);
}

void Wizard::EditSequence(const QString &saverDir, const QString &sequenceName) {
    FormEdit->OpenSequence(saverDir, sequenceName);
}

void Wizard::OrderSequence(const QString &saverDir, const QString &sequenceName) {
    FormOrderBMP->OpenSequence(saverDir, sequenceName);
}

std::optional<QString> Wizard::PickTargetFolder() {
    return FormDirSelect->PickFolder();
}

void Wizard::ShowCopyPage(bool shown) {
    if (shown)
        FormCopyDir->ShowPage();
    else
        FormCopyDir->hide();
}

CopyOutcome Wizard::CopyFolders(const std::vector<CopyStep> &steps) {
    return FormCopyDir->CopyFiles(steps);
}

void Wizard::BringToFront() {
    // Takes the visible page that was created last, not the one shown last: with FormDefine and
    // FormEdit both visible, FormEdit is raised.
    for (auto it = all_.rbegin(); it != all_.rend(); ++it) {
        if ((*it)->isVisible()) {
            (*it)->raise();
            (*it)->activateWindow();
            return;
        }
    }
    ShowStart();
}

} // namespace zanto
