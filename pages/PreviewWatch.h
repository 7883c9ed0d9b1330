#pragma once
// Watches a running preview of the saver and gives the keyboard back to the wizard when it ends:
// without a window manager nobody else does when the saver's window goes. User-interface thread.
#include <QObject>
#include <QTimer>

#include <functional>

namespace zanto {

class PreviewWatch : public QObject {
public:
    // `ended` runs once the watched preview has ended.
    PreviewWatch(QObject *parent, std::function<void()> ended);
    // Watches the preview of that process id (0: none started, nothing to watch).
    void Watch(qint64 processId);

private:
    QTimer timer_;
    qint64 processId_ = 0;
    std::function<void()> ended_;
};

} // namespace zanto
