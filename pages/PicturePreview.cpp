/*
 * Decodes one picture at a time on Qt's global thread pool and receives it through a
 * QFutureWatcher. ShowFile stops the earlier request and starts another with its own stop flag and
 * promise; ShowDecoded then replaces the placeholder. The task holds copies and shared pointers,
 * not the widget, so the destructor signals a stop without waiting.
 */
#include "PicturePreview.h"

#include "PictureChild.h"

#include <QFileInfo>
#include <QPainter>
#include <QPromise>
#include <QThreadPool>

namespace zanto {

namespace {

constexpr QSize PreviewSize(220, 180);
// Taken once from the whole width and height, so the decoding box is 212 by 172.
constexpr int FrameMargin = 8;

QImage DecodeApart(const QString &path, QSize box, const DecodeStop &stop) {
    return ReadPicturePreviewApart(path, box, stop).image;
}

} // namespace

PicturePreview::PicturePreview(QWidget *parent, Decoder decoder)
    : QLabel(parent), decoder_(decoder ? std::move(decoder) : Decoder(DecodeApart)) {
    setObjectName("PicturePreview");
    setFixedSize(PreviewSize);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    connect(&watcher_, &QFutureWatcher<QImage>::finished, this, [this] { ShowDecoded(); });
}

PicturePreview::~PicturePreview() {
    if (stop_)
        stop_->Stop();
}

void PicturePreview::ShowFile(const QString &path) {
    if (stop_)
        stop_->Stop();
    stop_.reset();
    // The watcher follows only the newest decoding: what an older one gives is never shown.
    watcher_.setFuture(QFuture<QImage>());
    decoding_ = false;
    setPixmap({});
    if (path.isEmpty() || QFileInfo(path).isDir())
        return;
    decoding_ = true;
    setPixmap(Placeholder());
    auto stop = std::make_shared<DecodeStop>();
    auto promise = std::make_shared<QPromise<QImage>>();
    watcher_.setFuture(promise->future());
    stop_ = stop;
    const QSize box = size() - QSize(FrameMargin, FrameMargin);
    QThreadPool::globalInstance()->start([decoder = decoder_, path, box, stop, promise] {
        promise->start();
        // A request stopped before it began still gives a null image, so the promise is finished
        // either way.
        promise->addResult(stop->IsStopped() ? QImage() : decoder(path, box, *stop));
        promise->finish();
    });
}

void PicturePreview::ShowDecoded() {
    decoding_ = false;
    const QFuture<QImage> future = watcher_.future();
    // A future may finish without a result, so the count is checked before reading it; a null
    // image clears the label.
    const QImage image = future.resultCount() > 0 ? future.result() : QImage();
    setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

// Three dots in the middle of the box, in the frame's own colours: a picture is on its way.
QPixmap PicturePreview::Placeholder() const {
    const QSize box = size() - QSize(FrameMargin, FrameMargin);
    QPixmap pixmap(box);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Mid));
    const int dot = 8;
    const QPoint centre = pixmap.rect().center();
    // The dots have radius 4 and centres at -16, 0 and +16 from the middle.
    for (int i = -1; i <= 1; ++i)
        painter.drawEllipse(QPoint(centre.x() + i * 2 * dot, centre.y()), dot / 2, dot / 2);
    return pixmap;
}

} // namespace zanto
