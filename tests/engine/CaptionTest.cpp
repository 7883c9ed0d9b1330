// Captions as the show draws them: their texts, readable on light and dark pictures, and the
// rendered frames against stored references (ZANTO_UPDATE_REFERENCES=1 writes them anew).
#include "SaverFolder.h"
#include "ShowPlayer.h"
#include "ShowScript.h"

#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

namespace zanto::test {
namespace {

const QSize FrameSize(480, 270);

QString ReferencePath(const QString &name) {
    return QStringLiteral(ZANTO_ENGINE_REFERENCES "/") + name;
}

// Compares a frame with its stored reference, or stores it when asked to.
void ExpectReference(const QImage &frame, const QString &name) {
    const QString path = ReferencePath(name);
    if (qEnvironmentVariableIsSet("ZANTO_UPDATE_REFERENCES")) {
        ASSERT_TRUE(frame.save(path, "PNG")) << path.toStdString();
        return;
    }
    const QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "no reference " << path.toStdString();
    EXPECT_EQ(frame.convertToFormat(QImage::Format_RGB32), reference.convertToFormat(QImage::Format_RGB32))
        << name.toStdString();
}

// How many pixels of the caption band are white (the letters) and nearly black (their outline).
std::pair<int, int> LightAndDarkInBand(const QImage &frame) {
    int light = 0;
    int dark = 0;
    for (int y = frame.height() * 3 / 4; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            light += qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 255;
            dark += qGray(pixel) < 80;
        }
    return {light, dark};
}

class CaptionTest : public ::testing::Test {
protected:
    void WriteSaver(const QString &caption) {
        saver.WriteSettings();
        saver.WriteBitmap(QStringLiteral("beach.2024.bmp"), {480, 270}, QColor(250, 248, 235));
        saver.WriteBitmap(QStringLiteral("night.bmp"), {480, 270}, QColor(12, 14, 40));
        saver.WriteBitmap(QStringLiteral("plain.bmp"), {480, 270}, QColor(120, 120, 120));
        saver.WriteSequences(
            {{QStringLiteral("S"),
              QStringLiteral("Random|4|1"),
              {"beach.2024.bmp", "night.bmp", "plain.bmp"},
              QStringLiteral("Caption=%1\r\nTaken01=2019-12-31 23:59:58\r\nWords01=\"Sea | sky\"\r\n"
                             "Words02=\"Grüße aus Köln\"\r\nTaken02=not a date\r\n")
                  .arg(caption)}});
    }
    SaverFolder saver;
};

TEST_F(CaptionTest, EachKindGivesItsTextAndNoneForAPictureWithout) {
    const QString date = QLocale().toString(QDate(2019, 12, 31), QLocale::LongFormat);
    const std::pair<const char *, QStringList> cases[] = {
        {"Name", {"beach.2024", "night", "plain"}},
        {"date", {date, "", ""}},
        {"Words", {"Sea | sky", QString::fromUtf8("Grüße aus Köln"), ""}},
        {"", {"", "", ""}},
        {"Unknown", {"", "", ""}},
    };
    for (const auto &[kind, texts] : cases) {
        SCOPED_TRACE(kind);
        WriteSaver(QString::fromLatin1(kind));
        const ShowScript script = ShowScript::Load(saver.Path());
        ASSERT_EQ(script.Pictures().size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(script.Pictures()[i].caption, texts[i]) << i;
    }
}

TEST_F(CaptionTest, ReadableOnLightAndDarkPicturesAndFadingInTransitionsAsStored) {
    WriteSaver(QStringLiteral("Words"));
    ShowPlayer player(ShowScript::Load(saver.Path()), FrameSize, 3);
    // A change takes 1 s and a picture stands 1 s: light 1-2 s, then the change to dark.
    const QImage light = player.FrameAt(1500);
    const auto [lightWhite, lightDark] = LightAndDarkInBand(light);
    EXPECT_GT(lightWhite, 30);
    EXPECT_GT(lightDark, 30) << "an outline around the letters on a light picture";
    ExpectReference(light, QStringLiteral("caption-light.png"));

    // In the change the old caption fades out over the first half and the new one in over the second:
    // at the middle neither shows, and the band is the transition's alone.
    const QImage early = player.FrameAt(2250);
    const QImage middle = player.FrameAt(2500);
    const QImage late = player.FrameAt(2750);
    ExpectReference(early, QStringLiteral("caption-fading-out.png"));
    ExpectReference(late, QStringLiteral("caption-fading-in.png"));
    EXPECT_EQ(LightAndDarkInBand(middle).first, 0) << "no letters at the middle of the change";

    const QImage dark = player.FrameAt(3500);
    const auto [darkWhite, darkDark] = LightAndDarkInBand(dark);
    EXPECT_GT(darkWhite, 30) << "white letters on a dark picture";
    EXPECT_GT(darkDark, 0);
    ExpectReference(dark, QStringLiteral("caption-dark.png"));

    // A picture without words stands without a caption.
    const QImage plain = player.FrameAt(5500);
    EXPECT_EQ(LightAndDarkInBand(plain), std::make_pair(0, 0));
}

} // namespace
} // namespace zanto::test
