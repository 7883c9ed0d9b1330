#include "WizApplication.h"

namespace zanto {

WizApplication::WizApplication(int &argc, char **argv) : QApplication(argc, argv) {
    // No display name: Qt would append it to the caption of every box.
    setApplicationName(QStringLiteral("ZANTOWiz"));
    setQuitOnLastWindowClosed(false);
}

} // namespace zanto
