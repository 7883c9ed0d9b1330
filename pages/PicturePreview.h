#pragma once
// The preview pane of the picture-open dialog: shows the picture under the dialog's cursor, scaled
// into a fixed box. The picture is decoded in a child process (PictureChild.h), waited for on a
// worker thread, so even a huge or hostile file never holds up the dialog nor takes its memory; a placeholder
// shows meanwhile, and a decoding that is no longer wanted (another file chosen, the dialog closed) is
// stopped and its result dropped, its child killed at once. User-interface thread.
#include "PictureBudget.h"

#include <QFutureWatcher>
#include <QImage>
#include <QLabel>

#include <functional>
#include <memory>

namespace zanto {

class PicturePreview : public QLabel {
public:
    // Decodes the picture at a path into a box; runs on a worker thread and ends soon once `stop`
    // says so.
    using Decoder = std::function<QImage(const QString &path, QSize box, const DecodeStop &stop)>;

    explicit PicturePreview(QWidget *parent, Decoder decoder = {});
    ~PicturePreview() override;
    PicturePreview(const PicturePreview &) = delete;
    PicturePreview &operator=(const PicturePreview &) = delete;

    // Starts showing the file (an empty path or a folder shows nothing).
    void ShowFile(const QString &path);
    // Whether the placeholder stands while a picture is decoded.
    bool IsDecoding() const { return decoding_; }

private:
    void ShowDecoded();
    QPixmap Placeholder() const;

    Decoder decoder_;
    std::shared_ptr<DecodeStop> stop_;
    QFutureWatcher<QImage> watcher_;
    bool decoding_ = false;
};

} // namespace zanto
