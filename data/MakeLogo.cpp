// Draws the wizard's logo picture, ZANTOWiz.BMP, at build time.
//
// Every page shows the logo centred on a black window with the light panel laid over it at
// (62, 72), 483 x 365 pixels; the logo therefore frames the panel: the name across the top band
// (no other words, so it suits every catalogue language), a film strip of sample pictures in the
// right band, and edges that fade into the black window. The drawing is fixed (its own pseudo-random stars),
// so every build gives the same picture.
//
// With "--icons <folder>" it also writes the desktop menu's icon in the freedesktop icon theme layout,
// <folder>/hicolor/<N>x<N>/apps/zantowiz.png: the logo's four sample pictures on its night sky, within
// its gold rim, so the menu shows the same picture family as the wizard's pages.
//
// Usage: MakeLogo <output.bmp> [--icons <folder>]. Needs a Qt GUI platform for its fonts; run it with
// QT_QPA_PLATFORM=offscreen. Exit code 0 when every picture was written, 1 otherwise.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr int LogoWidth = 640;
constexpr int LogoHeight = 480;
const QRect Panel(62, 72, 483, 365); // where the page lays its panel over the logo
const QColor PanelColor(128, 255, 255);
const QColor Gold(255, 214, 90);
const QColor DeepGold(196, 136, 28);

// A small fixed-sequence generator, so the stars stand in the same place on every machine.
class StarRandom {
public:
    double Next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state_ >> 11) / double(1ULL << 53);
    }
    double Between(double low, double high) { return low + (high - low) * Next(); }

private:
    std::uint64_t state_ = 0x5A4E544FULL;
};

QFont SerifFont(int pixels, bool bold, bool italic) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void DrawSky(QPainter &p) {
    QLinearGradient sky(0, 0, 0, LogoHeight);
    sky.setColorAt(0.0, QColor(8, 14, 48));
    sky.setColorAt(0.45, QColor(22, 34, 96));
    sky.setColorAt(1.0, QColor(52, 18, 78));
    p.fillRect(0, 0, LogoWidth, LogoHeight, sky);

    // A soft cyan glow behind the panel, so the panel seems to shine.
    QRadialGradient glow(Panel.center(), 360);
    glow.setColorAt(0.0, QColor(90, 200, 255, 90));
    glow.setColorAt(0.6, QColor(60, 120, 220, 40));
    glow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillRect(0, 0, LogoWidth, LogoHeight, glow);
}

void DrawSparkle(QPainter &p, QPointF centre, double radius, const QColor &color) {
    QPainterPath star;
    for (int i = 0; i < 8; ++i) {
        const double angle = i * std::numbers::pi / 4 - std::numbers::pi / 2;
        const double r = (i % 2 == 0) ? radius : radius * 0.28;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    p.setPen(Qt::NoPen);
    QRadialGradient halo(centre, radius * 1.6);
    halo.setColorAt(0.0, QColor(color.red(), color.green(), color.blue(), 120));
    halo.setColorAt(1.0, QColor(color.red(), color.green(), color.blue(), 0));
    p.setBrush(halo);
    p.drawEllipse(centre, radius * 1.6, radius * 1.6);
    p.setBrush(color);
    p.drawPath(star);
}

void DrawStars(QPainter &p) {
    StarRandom random;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 420; ++i) {
        const QPointF at(random.Between(0, LogoWidth), random.Between(0, LogoHeight));
        const double size = 0.4 + 1.4 * std::pow(random.Next(), 3.0);
        const int alpha = int(random.Between(90, 255));
        const bool warm = random.Next() < 0.25;
        p.setBrush(warm ? QColor(255, 236, 190, alpha) : QColor(210, 230, 255, alpha));
        p.drawEllipse(at, size, size);
    }
    const QPointF bright[] = {{24, 110}, {38, 250}, {18, 380}, {604, 12}, {96, 22}, {520, 462}, {30, 458}};
    for (const QPointF &at : bright)
        DrawSparkle(p, at, 6.5, QColor(255, 250, 225));
}

void DrawMoon(QPainter &p) {
    const QPointF centre(28, 34);
    QPainterPath moon;
    moon.addEllipse(centre, 17, 17);
    QPainterPath bite;
    bite.addEllipse(centre + QPointF(9, -5), 14, 14);
    QRadialGradient halo(centre, 34);
    halo.setColorAt(0.0, QColor(255, 240, 180, 90));
    halo.setColorAt(1.0, QColor(255, 240, 180, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(centre, 34, 34);
    QLinearGradient shine(centre.x() - 17, centre.y(), centre.x() + 17, centre.y());
    shine.setColorAt(0.0, QColor(255, 248, 210));
    shine.setColorAt(1.0, Gold);
    p.setBrush(shine);
    p.drawPath(moon.subtracted(bite));
}

// The glowing edge around the place where the panel lies.
void DrawPanelFrame(QPainter &p) {
    p.setBrush(Qt::NoBrush);
    for (int i = 14; i >= 1; --i) {
        QPen pen(QColor(128, 255, 255, 10 + (14 - i) * 4), 2);
        p.setPen(pen);
        p.drawRoundedRect(QRectF(Panel).adjusted(-2.0 - i, -2.0 - i, 2.0 + i, 2.0 + i), 6 + i, 6 + i);
    }
    QLinearGradient rim(Panel.topLeft(), Panel.bottomRight());
    rim.setColorAt(0.0, QColor(255, 236, 150));
    rim.setColorAt(0.5, DeepGold);
    rim.setColorAt(1.0, QColor(255, 236, 150));
    p.setPen(QPen(QBrush(rim), 3));
    p.drawRoundedRect(QRectF(Panel).adjusted(-3.5, -3.5, 3.5, 3.5), 5, 5);
    p.fillRect(Panel, PanelColor); // seen only where the page has not laid its panel yet
}

// Four tiny "bitmaps" that a user might turn into a saver.
void DrawSunset(QPainter &p, const QRectF &r) {
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0.0, QColor(255, 120, 60));
    sky.setColorAt(0.6, QColor(255, 200, 90));
    p.fillRect(r, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 245, 180));
    p.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.58), r.width() * 0.2, r.width() * 0.2);
    p.fillRect(QRectF(r.left(), r.top() + r.height() * 0.62, r.width(), r.height() * 0.38),
               QColor(30, 70, 140));
    p.setPen(QPen(QColor(255, 220, 140), 1));
    for (int i = 0; i < 3; ++i) {
        const double y = r.top() + r.height() * (0.7 + 0.09 * i);
        p.drawLine(QPointF(r.center().x() - 10 + 3 * i, y), QPointF(r.center().x() + 10 - 3 * i, y));
    }
}

void DrawMountains(QPainter &p, const QRectF &r) {
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0.0, QColor(20, 30, 90));
    sky.setColorAt(1.0, QColor(90, 120, 200));
    p.fillRect(r, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 220));
    p.drawEllipse(QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.22), 6, 6);
    QPainterPath back;
    back.moveTo(r.left(), r.bottom());
    back.lineTo(r.left() + r.width() * 0.3, r.top() + r.height() * 0.4);
    back.lineTo(r.left() + r.width() * 0.55, r.top() + r.height() * 0.65);
    back.lineTo(r.left() + r.width() * 0.8, r.top() + r.height() * 0.35);
    back.lineTo(r.right(), r.top() + r.height() * 0.55);
    back.lineTo(r.right(), r.bottom());
    back.closeSubpath();
    p.setBrush(QColor(40, 60, 110));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(r.left(), r.bottom());
    front.lineTo(r.left(), r.top() + r.height() * 0.75);
    front.lineTo(r.left() + r.width() * 0.45, r.top() + r.height() * 0.6);
    front.lineTo(r.right(), r.top() + r.height() * 0.82);
    front.lineTo(r.right(), r.bottom());
    front.closeSubpath();
    p.setBrush(QColor(30, 110, 80));
    p.drawPath(front);
}

void DrawFlower(QPainter &p, const QRectF &r) {
    p.fillRect(r, QColor(150, 215, 120));
    const QPointF centre(r.center().x(), r.top() + r.height() * 0.42);
    p.setPen(QPen(QColor(40, 120, 40), 2));
    p.drawLine(centre, QPointF(centre.x(), r.bottom()));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 60, 120));
    for (int i = 0; i < 6; ++i) {
        const double angle = i * std::numbers::pi / 3;
        p.drawEllipse(centre + QPointF(9 * std::cos(angle), 9 * std::sin(angle)), 7, 7);
    }
    p.setBrush(QColor(255, 220, 40));
    p.drawEllipse(centre, 5.5, 5.5);
}

void DrawSpiral(QPainter &p, const QRectF &r) {
    QRadialGradient night(r.center(), r.width() * 0.7);
    night.setColorAt(0.0, QColor(120, 60, 170));
    night.setColorAt(1.0, QColor(20, 10, 60));
    p.fillRect(r, night);
    QPainterPath spiral;
    spiral.moveTo(r.center());
    for (int i = 1; i <= 120; ++i) {
        const double t = i / 120.0;
        const double angle = t * 5 * std::numbers::pi;
        const double radius = t * r.width() * 0.42;
        spiral.lineTo(r.center() + QPointF(radius * std::cos(angle), radius * std::sin(angle)));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(128, 255, 255), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(spiral);
}

void DrawFilmStrip(QPainter &p) {
    const QRectF strip(558, 24, 66, 430);
    p.save();
    p.translate(strip.center());
    p.rotate(2);
    p.translate(-strip.center());

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRoundedRect(strip.translated(4, 5), 4, 4);
    QLinearGradient film(strip.topLeft(), strip.topRight());
    film.setColorAt(0.0, QColor(24, 24, 30));
    film.setColorAt(0.5, QColor(52, 52, 62));
    film.setColorAt(1.0, QColor(24, 24, 30));
    p.setBrush(film);
    p.drawRoundedRect(strip, 4, 4);

    p.setBrush(QColor(230, 230, 215));
    for (double y = strip.top() + 6; y < strip.bottom() - 8; y += 13) {
        p.drawRoundedRect(QRectF(strip.left() + 3, y, 6, 7), 1.5, 1.5);
        p.drawRoundedRect(QRectF(strip.right() - 9, y, 6, 7), 1.5, 1.5);
    }

    using Painter = void (*)(QPainter &, const QRectF &);
    const Painter pictures[] = {DrawSunset, DrawMountains, DrawFlower, DrawSpiral};
    const double frameHeight = 88;
    const double gap = (strip.height() - 4 * frameHeight) / 5;
    for (int i = 0; i < 4; ++i) {
        const QRectF frame(strip.left() + 13, strip.top() + gap + i * (frameHeight + gap), strip.width() - 26,
                           frameHeight);
        p.save();
        p.setClipRect(frame);
        pictures[i](p, frame);
        p.restore();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 70), 1));
        p.drawRect(frame);
    }
    p.restore();
}

// The name alone, in gold: it reads the same in every language the catalogue may speak.
void DrawTitle(QPainter &p) {
    const QFont nameFont = SerifFont(54, true, false);
    const QString name = QStringLiteral("ZANTO");
    const double nameWidth = QFontMetricsF(nameFont).horizontalAdvance(name);
    const double left = Panel.center().x() - nameWidth / 2;
    const double baseline = 57;

    QPainterPath text;
    text.addText(left, baseline, nameFont, name);

    // Shadow and glow first, then the letters.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawPath(text.translated(3, 3));
    for (int w = 9; w >= 3; w -= 3) {
        p.setPen(QPen(QColor(255, 200, 80, 28), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(text);
    }

    QLinearGradient goldFill(0, baseline - 42, 0, baseline + 4);
    goldFill.setColorAt(0.0, QColor(255, 250, 200));
    goldFill.setColorAt(0.5, Gold);
    goldFill.setColorAt(1.0, DeepGold);
    p.setPen(QPen(QColor(90, 50, 0), 1.2));
    p.setBrush(goldFill);
    p.drawPath(text);

    DrawSparkle(p, QPointF(left - 18, baseline - 36), 9, QColor(255, 245, 200));
    DrawSparkle(p, QPointF(left + nameWidth + 14, baseline - 8), 6, QColor(200, 255, 255));
}

// The edges darken towards black, so the logo melts into the black page around it.
void DrawVignette(QPainter &p) {
    QRadialGradient fade(QPointF(LogoWidth / 2.0, LogoHeight / 2.0), 430);
    fade.setColorAt(0.0, QColor(0, 0, 0, 0));
    fade.setColorAt(0.72, QColor(0, 0, 0, 0));
    fade.setColorAt(1.0, QColor(0, 0, 0, 190));
    p.fillRect(0, 0, LogoWidth, LogoHeight, fade);
    const int edge = 10;
    for (int i = 0; i < edge; ++i) {
        p.setPen(QColor(0, 0, 0, 255 - i * 255 / edge));
        p.setBrush(Qt::NoBrush);
        p.drawRect(i, i, LogoWidth - 1 - 2 * i, LogoHeight - 1 - 2 * i);
    }
}

QImage DrawLogo() {
    QImage logo(LogoWidth, LogoHeight, QImage::Format_RGB32);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    DrawSky(p);
    DrawStars(p);
    DrawMoon(p);
    DrawVignette(p);
    DrawPanelFrame(p);
    DrawFilmStrip(p);
    DrawTitle(p);
    p.end();
    return logo;
}

// The menu icon at its largest size: the four sample pictures in a square of night sky.
QImage DrawIcon(int size) {
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    const double unit = size / 256.0;
    const QRectF square(8 * unit, 8 * unit, 240 * unit, 240 * unit);
    QLinearGradient sky(square.topLeft(), square.bottomLeft());
    sky.setColorAt(0.0, QColor(8, 14, 48));
    sky.setColorAt(0.55, QColor(22, 34, 96));
    sky.setColorAt(1.0, QColor(52, 18, 78));
    QLinearGradient rim(square.topLeft(), square.bottomRight());
    rim.setColorAt(0.0, QColor(255, 236, 150));
    rim.setColorAt(0.5, DeepGold);
    rim.setColorAt(1.0, QColor(255, 236, 150));
    p.setPen(QPen(QBrush(rim), 8 * unit));
    p.setBrush(sky);
    p.drawRoundedRect(square, 36 * unit, 36 * unit);

    using Painter = void (*)(QPainter &, const QRectF &);
    const Painter pictures[] = {DrawSunset, DrawMountains, DrawFlower, DrawSpiral};
    const double cell = 96 * unit;
    const double gap = 16 * unit;
    const double left = (size - 2 * cell - gap) / 2;
    for (int i = 0; i < 4; ++i) {
        const QRectF frame(left + (i % 2) * (cell + gap), left + (i / 2) * (cell + gap), cell, cell);
        p.save();
        p.setClipRect(frame);
        // The sample pictures are drawn for the film strip's frames; scaled to fill the cell.
        p.translate(frame.topLeft());
        p.scale(cell / 40.0, cell / 40.0);
        pictures[i](p, QRectF(0, 0, 40, 40));
        p.restore();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(230, 230, 215), 3 * unit));
        p.drawRect(frame);
    }
    p.end();
    return icon;
}

bool WriteIcons(const QString &folder) {
    const QImage largest = DrawIcon(256);
    for (const int size : {256, 128, 64, 48, 32}) {
        const QString sizeFolder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
        const QImage icon =
            size == 256 ? largest : largest.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(sizeFolder) || !icon.save(sizeFolder + QStringLiteral("/zantowiz.png"), "PNG"))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const bool withIcons = argc == 4 && QString::fromLocal8Bit(argv[2]) == QLatin1String("--icons");
    if (argc != 2 && !withIcons) {
        err << "Usage: MakeLogo <output.bmp> [--icons <folder>]\n";
        return 1;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    if (!DrawLogo().save(target, "BMP")) {
        err << "MakeLogo: cannot write " << target << "\n";
        return 1;
    }
    if (withIcons && !WriteIcons(QString::fromLocal8Bit(argv[3]))) {
        err << "MakeLogo: cannot write the icons into " << QString::fromLocal8Bit(argv[3]) << "\n";
        return 1;
    }
    return 0;
}
