#pragma once
// How a page reaches the others: it asks the navigator to open a page on what that page needs, for
// the target folder the user picks, or for a copy on the copy page, and never touches another page
// itself. The Wizard implements it; page tests put a recording one in its place.
//
// Every call is a direct call on the user-interface thread: the page asked for runs inside the
// handler that asked, so an error it raises ends that handler and shows in its error report.
#include <QString>
#include <optional>
#include <vector>

namespace zanto {

class TFormTemplate;
enum class CopyOutcome;

// One step of a copy: the files of `sourceDir` matching `masks` into `targetDir` (both folder texts
// ending with the separator).
struct CopyStep {
    QString sourceDir;
    QString targetDir;
    QString masks;
};

class Navigator {
public:
    virtual ~Navigator() = default;

    // The start page is the main window: closing it ends the program.
    virtual bool IsMainWindow(const TFormTemplate *page) const = 0;
    virtual void ShowStart() = 0;
    // Brings the page in front (the start page when none is shown) to the foreground.
    virtual void BringToFront() = 0;

    // The start page's three task pages: the new saver page emptied, the saver selection and the
    // install page with the projects listed anew. False when the pages cannot be made and the
    // program ends instead.
    virtual bool ShowNewSaver() = 0;
    virtual bool ShowSaverSelection() = 0;
    virtual bool ShowInstall() = 0;

    // The definition page on a project; `caller` is shown again when that page closes.
    virtual void OpenSaver(TFormTemplate *caller, const QString &projectName) = 0;
    // The definition page again when a sequence page closes, its sequences read anew.
    virtual void ReturnToSaver() = 0;
    // The sequence pages, each on one sequence of the project in `saverDir`: the action page, the
    // editor and the order page.
    virtual void OpenSequenceActions(const QString &saverDir, const QString &sequenceName) = 0;
    virtual void EditSequence(const QString &saverDir, const QString &sequenceName) = 0;
    virtual void OrderSequence(const QString &saverDir, const QString &sequenceName) = 0;

    // Shows the target folder page and waits, the pages answering, until it is left: the folder
    // taken with Ok (no final separator except for the root), none when it was left otherwise.
    virtual std::optional<QString> PickTargetFolder() = 0;
    // Puts the copy page in front, or hides it again.
    virtual void ShowCopyPage(bool shown) = 0;
    // Runs the steps on the copy page as one transaction and tells how it ended: Completed when
    // every step completed, else how the first that did not ended, with what every step copied put
    // back (on a removable drive what reached a disk stays). Raises the copy engine's errors.
    virtual CopyOutcome CopyFolders(const std::vector<CopyStep> &steps) = 0;
};

} // namespace zanto
