#include "Controls.h"

#include "FontUtil.h"
#include "PictureBudget.h"
#include "PictureConversion.h"
#include "ReadOnlyFile.h"

#include <QBuffer>
#include <QImageReader>

namespace zanto {

SpeedButton::SpeedButton(const QString &name, int tag, QWidget *parent) : QToolButton(parent), tag_(tag) {
    setObjectName(name);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

PageLabel::PageLabel(const QString &name, int tag, QWidget *parent) : QLabel(parent), tag_(tag) {
    setObjectName(name);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void DescribeControl(QWidget &control, const QString &caption, bool asName) {
    QString text = caption;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.simplified();
    if (asName)
        control.setAccessibleName(text);
    else
        control.setAccessibleDescription(text);
}

namespace {
// Larger picture files are not shown.
constexpr qint64 MaxPictureBytes = qint64(64) << 20;
} // namespace

QImage ReadPicture(const QString &path, const QSize &box, bool keepAspect, QString &error) {
    std::optional<QByteArray> bytes = ReadRegularFile(path, MaxPictureBytes);
    if (!bytes) {
        error = QStringLiteral("Not a readable picture file");
        return {};
    }
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImage image;
    error = QStringLiteral("Not a readable picture file");
    // Only a picture within the picture budget is decoded here; any other is left to the decoder of
    // picked pictures, which keeps to the same budget.
    if (CheckPictureBudget(buffer)) {
        QImageReader reader(&buffer);
        // A photo shows the way up its camera stored; the box holds it as shown, so a turned picture
        // is scaled into the box turned the same way.
        reader.setAutoTransform(true);
        const QSize full = reader.size();
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize storedBox = turned ? box.transposed() : box;
        if (full.isValid() && box.isValid())
            reader.setScaledSize(
                full.scaled(storedBox, keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio));
        image = reader.read();
        if (image.isNull())
            error = reader.errorString();
    }
    if (image.isNull()) {
        // Kinds Qt has no plugin for (HEIC photos) are read the way picked pictures are converted.
        image = DecodePicture(*bytes);
        if (!image.isNull() && box.isValid())
            image = image.scaled(box, keepAspect ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    }
    return image;
}

void MakeReadOnlyField(QLineEdit &field) {
    field.setReadOnly(true);
    field.setFocusPolicy(Qt::StrongFocus);
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, ColorFromRgbValue(LightCyan));
    field.setPalette(palette);
}

bool ListBoxHasSelection(const QListWidget &list) {
    return list.count() > 0 && list.currentRow() >= 0 && list.currentItem() &&
           list.currentItem()->isSelected();
}

} // namespace zanto
