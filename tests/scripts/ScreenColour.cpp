// Waits until most of the X screen shows one colour: ScreenColour R G B SECONDS [FILE.png]. Looks at
// the screen ten times a second; exit code 0 once more than half of it is that colour (each channel
// within 40), 1 when it never was within SECONDS (the last picture is then saved to FILE.png).
// Prints the share of the screen in that colour at the end. For the end-to-end scripts.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace {
double Share(const QImage &screen, QRgb wanted) {
    if (screen.isNull())
        return 0;
    const QImage small = screen.scaled(256, 192);
    qint64 matching = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            const QRgb pixel = small.pixel(x, y);
            matching += std::abs(qRed(pixel) - qRed(wanted)) <= 40 &&
                        std::abs(qGreen(pixel) - qGreen(wanted)) <= 40 &&
                        std::abs(qBlue(pixel) - qBlue(wanted)) <= 40;
        }
    return double(matching) / (small.width() * small.height());
}
} // namespace

int main(int argc, char **argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: ScreenColour R G B SECONDS [FILE.png]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return 2;
    const QRgb wanted = qRgb(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]));
    const qint64 limit = qint64(std::atof(argv[4]) * 1000);
    QElapsedTimer waited;
    waited.start();
    QImage shot;
    double share = 0;
    while (true) {
        shot = screen->grabWindow(0).toImage();
        share = Share(shot, wanted);
        if (share > 0.5 || waited.elapsed() > limit)
            break;
        QThread::msleep(100);
    }
    std::printf("screen share of colour %d,%d,%d: %d %% after %.1f s\n", qRed(wanted), qGreen(wanted),
                qBlue(wanted), int(share * 100), waited.elapsed() / 1000.0);
    if (share > 0.5)
        return 0;
    if (argc > 5)
        shot.save(QString::fromLocal8Bit(argv[5]), "PNG");
    return 1;
}
