// Waits until most of the X screen shows one colour: ScreenColour [--share PERCENT] R G B SECONDS
// [FILE.png]. Looks at the screen ten times a second; exit code 0 once more than PERCENT (default 50)
// of it is that colour (each channel within 40), 1 when it never was within SECONDS (the last picture
// is then saved to FILE.png). Prints the share of the screen in that colour at the end. For the
// end-to-end scripts.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    double wantedShare = 0.5;
    int first = 1; // the first of R G B SECONDS [FILE.png]
    if (argc > 2 && std::strcmp(argv[1], "--share") == 0) {
        wantedShare = std::atof(argv[2]) / 100;
        first = 3;
    }
    if (argc < first + 4) {
        std::fprintf(stderr, "usage: ScreenColour [--share PERCENT] R G B SECONDS [FILE.png]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return 2;
    const QRgb wanted = qRgb(std::atoi(argv[first]), std::atoi(argv[first + 1]), std::atoi(argv[first + 2]));
    const qint64 limit = qint64(std::atof(argv[first + 3]) * 1000);
    QElapsedTimer waited;
    waited.start();
    QImage shot;
    double share = 0;
    while (true) {
        shot = screen->grabWindow(0).toImage();
        share = Share(shot, wanted);
        if (share > wantedShare || waited.elapsed() > limit)
            break;
        QThread::msleep(100);
    }
    std::printf("screen share of colour %d,%d,%d: %d %% after %.1f s\n", qRed(wanted), qGreen(wanted),
                qBlue(wanted), int(share * 100), waited.elapsed() / 1000.0);
    if (share > wantedShare)
        return 0;
    if (argc > first + 4)
        shot.save(QString::fromLocal8Bit(argv[first + 4]), "PNG");
    return 1;
}
