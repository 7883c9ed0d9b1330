/*
 * Writes each page request as a line of text in `requests` and opens nothing, so a test can
 * compare the list with what it expects, in order. Answers come from the public fields, which a
 * test must set before the page asks. IsMainWindow leaves no line, being a question and not a
 * request.
 */
#include "RecordingNavigator.h"

#include "Template.h"

namespace zanto::test {

bool RecordingNavigator::IsMainWindow(const TFormTemplate *page) const {
    // `mainWindow` is null until a test sets it, so without the null check a null page would pass
    // as the main window.
    return page != nullptr && page == mainWindow;
}

void RecordingNavigator::ShowStart() {
    requests.append(QStringLiteral("ShowStart"));
}

void RecordingNavigator::BringToFront() {
    requests.append(QStringLiteral("BringToFront"));
}

bool RecordingNavigator::ShowNewSaver() {
    requests.append(QStringLiteral("ShowNewSaver"));
    return pagesMade;
}

bool RecordingNavigator::ShowSaverSelection() {
    requests.append(QStringLiteral("ShowSaverSelection"));
    return pagesMade;
}

bool RecordingNavigator::ShowInstall() {
    requests.append(QStringLiteral("ShowInstall"));
    return pagesMade;
}

void RecordingNavigator::OpenSaver(TFormTemplate *caller, const QString &projectName) {
    // Both values go into one `arg` call, so a "%2" inside the caller's name is not taken for a
    // placeholder.
    requests.append(QStringLiteral("OpenSaver %1 %2")
                        .arg(caller ? caller->objectName() : QStringLiteral("<none>"), projectName));
}

void RecordingNavigator::ReturnToSaver() {
    requests.append(QStringLiteral("ReturnToSaver"));
}

void RecordingNavigator::OpenSequenceActions(const QString &saverDir, const QString &sequenceName) {
    requests.append(QStringLiteral("OpenSequenceActions %1 %2").arg(saverDir, sequenceName));
}

void RecordingNavigator::EditSequence(const QString &saverDir, const QString &sequenceName) {
    requests.append(QStringLiteral("EditSequence %1 %2").arg(saverDir, sequenceName));
}

void RecordingNavigator::OrderSequence(const QString &saverDir, const QString &sequenceName) {
    requests.append(QStringLiteral("OrderSequence %1 %2").arg(saverDir, sequenceName));
}

std::optional<QString> RecordingNavigator::PickTargetFolder() {
    requests.append(QStringLiteral("PickTargetFolder"));
    return targetFolder;
}

void RecordingNavigator::ShowCopyPage(bool shown) {
    requests.append(shown ? QStringLiteral("ShowCopyPage") : QStringLiteral("HideCopyPage"));
}

CopyOutcome RecordingNavigator::CopyFolders(const std::vector<CopyStep> &steps) {
    // Every step is recorded even when `copyOutcome` is set to a failure; an empty list leaves no
    // line but still gets the outcome.
    for (const CopyStep &step : steps)
        requests.append(
            QStringLiteral("CopyFolders %1 -> %2 %3").arg(step.sourceDir, step.targetDir, step.masks));
    return copyOutcome;
}

} // namespace zanto::test
