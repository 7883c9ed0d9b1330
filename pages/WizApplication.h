#pragma once
// The application object: catches the error that ends a handler and shows it in the general error
// box, so the program goes on with its pages as they were.
#include <QApplication>

namespace zanto {

class WizApplication : public QApplication {
    Q_OBJECT
public:
    WizApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace zanto
