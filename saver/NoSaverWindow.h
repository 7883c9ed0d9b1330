#pragma once
// The black screen with one line that zanto-saver shows when the user has no saver installed, in the
// window its host gave it or full screen. The first time it is drawn, the line also goes to standard
// error (the host's log).
#include <QRasterWindow>
#include <QString>

namespace zanto {

class NoSaverWindow : public QRasterWindow {
    Q_OBJECT
public:
    // `endOnInput`: a key, a click or the wheel ends the program (a window of our own).
    NoSaverWindow(QString line, bool endOnInput);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QString line_;
    bool endOnInput_;
    bool told_ = false;
};

} // namespace zanto
