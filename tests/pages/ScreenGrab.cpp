// Saves a picture of the whole X screen as PNG: ScreenGrab <file.png>. For the process tests.
// ScreenGrab --burst <count> <prefix> takes count pictures about 15 ms apart, to catch what the screen
// shows only for a moment, and saves each one that differs from the one before as <prefix>-<n>.png.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <vector>

namespace {
int Burst(QScreen &screen, int count, const QString &prefix) {
    std::vector<QImage> frames;
    for (int i = 0; i < count; ++i) {
        QImage frame = screen.grabWindow(0).toImage();
        if (frames.empty() || frame != frames.back())
            frames.push_back(std::move(frame));
        QThread::msleep(15);
    }
    for (std::size_t n = 0; n < frames.size(); ++n)
        if (!frames[n].save(prefix + QStringLiteral("-%1.png").arg(n + 1), "PNG"))
            return 1;
    return 0;
}
} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return 2;
    const QStringList args = QGuiApplication::arguments();
    if (args.size() == 4 && args[1] == QStringLiteral("--burst"))
        return Burst(*screen, args[2].toInt(), args[3]);
    if (args.size() < 2)
        return 2;
    return screen->grabWindow(0).save(args[1], "PNG") ? 0 : 1;
}
