#pragma once
// The application object of the wizard: its name, and no quitting when the last page hides (pages
// are hidden and shown; only the start page's Quit ends the program).
#include <QApplication>

namespace zanto {

class WizApplication : public QApplication {
    Q_OBJECT
public:
    WizApplication(int &argc, char **argv);
};

} // namespace zanto
