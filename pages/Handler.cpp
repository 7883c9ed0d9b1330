/*
 * Turns the outcome of a page's handler into a bool: a caught exception becomes text, goes to the
 * report box and is answered with false.
 */
#include "Handler.h"

#include "Dialogs.h"
#include "WizError.h"

#include <QDebug>

namespace zanto {

void ShowErrorReport(Dialogs &dialogs, const QString &text) {
    BoxRequest box;
    box.caption = dialogs.Texts().title;
    box.text = ErrorBoxText(text);
    box.buttons = BoxOk;
    box.icon = BoxIcon::Error;
    dialogs.ShowBox(box);
}

bool RunHandler(Dialogs &dialogs, const std::function<void()> &handler) noexcept {
    QString text;
    try {
        handler();
        return true;
    } catch (const WizError &error) {
        // This clause has to stand first, as the std::exception one would also take a WizError.
        text = error.Text();
    } catch (const std::exception &error) {
        text = QString::fromLocal8Bit(error.what());
    }
    // The report itself must not throw out of here either.
    try {
        ShowErrorReport(dialogs, text);
    } catch (...) {
        qWarning("ZANTOWiz: %s", qUtf8Printable(text));
    }
    return false;
}

} // namespace zanto
