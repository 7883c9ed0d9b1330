#pragma once
// The one place where an error that ends a handler is caught. Every handler a page connects
// (clicks, key presses, close requests, timers) runs inside RunHandler, so no exception unwinds
// through Qt's own frames; the error shows in the general error report and the program goes on
// with its pages as they were.
#include <QString>
#include <functional>

namespace zanto {

class Dialogs;

// The general error report: caption the program's title, error icon, OK, the text with the full-stop rule.
void ShowErrorReport(Dialogs &dialogs, const QString &text);

// Runs `handler`; a WizError or any other std::exception it throws ends it and is reported.
// Returns false when the handler ended with an error.
bool RunHandler(Dialogs &dialogs, const std::function<void()> &handler) noexcept;

} // namespace zanto
