// The yardstick for start-up time: a bare Qt program that shows one empty black maximised window.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setStyleSheet(QStringLiteral("background: black"));
    window.showMaximized();
    return QApplication::exec();
}
