#include "WizApplication.h"

#include "WizError.h"
#include "Wizard.h"

namespace zanto {

WizApplication::WizApplication(int &argc, char **argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("ZANTOWiz"));
    setApplicationDisplayName(QString::fromLatin1(ApplicationTitle));
    setQuitOnLastWindowClosed(false);
}

bool WizApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const WizError &error) {
        ReportError(error.Text());
    }
    return true;
}

} // namespace zanto
