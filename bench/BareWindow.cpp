// The yardstick for start-up time: a bare Qt program that shows one empty maximised window and then
// answers on a local socket, as the wizard does once its start page shows.
#include "Instance.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setStyleSheet(QStringLiteral("background: black"));
    window.showMaximized();
    zanto::InstanceListener listener(QStringLiteral("BareWindow"));
    return QApplication::exec();
}
