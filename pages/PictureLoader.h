#pragma once
// Reads pictures scaled into a box on worker threads of its own, within the picture budget and its
// time limit, and hands each result to the window thread, so a large or hostile file never holds up
// the page. The newest request runs first; a stopped request gives nothing. User-interface thread;
// its destruction stops what is pending and waits for what runs.
#include "PictureConversion.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <vector>

namespace zanto {

class PictureLoader : public QObject {
public:
    // Reads the picture at a path into a box, keeping its proportions, or says why it cannot.
    using Reader = std::function<DecodedPicture(const QString &path, QSize box, const DecodeStop &stop)>;
    // Gets the picture read, or why it could not be read.
    using Done = std::function<void(const DecodedPicture &picture)>;

    explicit PictureLoader(int threads, QObject *parent = nullptr, Reader reader = {});
    ~PictureLoader() override;
    PictureLoader(const PictureLoader &) = delete;
    PictureLoader &operator=(const PictureLoader &) = delete;

    // Starts reading; `done` runs later on the window thread unless the request is stopped first.
    std::shared_ptr<DecodeStop> Load(const QString &path, QSize box, Done done);
    // Stops every request not yet done.
    void StopAll();

private:
    Reader reader_;
    QThreadPool pool_;
    std::vector<std::weak_ptr<DecodeStop>> requests_;
    int newest_ = 0;
};

} // namespace zanto
