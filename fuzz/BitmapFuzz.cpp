// Any bytes as a picture: the row-by-row bitmap reader and the decoder behind the engine, which
// must give a null image or one of the size asked for.
#include "BitmapStreamReader.h"
#include "FuzzFile.h"
#include "PictureDecoder.h"

#include <QBuffer>

#include <cstdint>

using namespace zanto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize screen(64, 48);
    {
        BitmapStreamReader reader(buffer);
        if (reader.CanStream()) {
            const QSize target = FittedSize(reader.Size(), screen).boundedTo(reader.Size());
            const QImage image = reader.ReadReduced(target);
            fuzz::Require(image.isNull() || image.size() == target);
        }
    }
    const QImage picture = DecodeFittedPicture(buffer, PictureFormat::Bitmap, screen);
    fuzz::Require(picture.isNull() ||
                  (picture.width() <= screen.width() && picture.height() <= screen.height() &&
                   picture.format() == QImage::Format_RGB32));
    return 0;
}
