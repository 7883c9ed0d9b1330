#pragma once
// What a saver shows, read from the files beside an engine copy: the settings file "ZANTO.INI"
// names the picture folder ("Current", default "ZANTO"), whose sequence file "ZANTO.SEQ" lists the
// sequences, their pictures and transitions, and the project speed. Only the store's readers touch
// the files, and the sequence file is read once. A picture name that is not a plain file name
// ("..", separators) is left out here, and a picture folder that leads out of the engine's folder
// (through a link) gives an empty script, so nothing outside is ever opened. Missing files give an
// empty script.
#include "TransitionStyle.h"

#include <QString>
#include <QVector>

namespace zanto {

struct ShowPicture {
    QString path; // full path inside the picture folder
    QString name; // the file name in the picture folder
    int styleIndex = 0;
};

class ShowScript {
public:
    static ShowScript Load(const QString &engineFolder);

    const QString &PictureFolder() const { return pictureFolder_; }
    // The picture folder with its links resolved; pictures are opened only inside it.
    const QString &RealPictureFolder() const { return realPictureFolder_; }
    // Every picture of every sequence, in list order, each with its sequence's transition.
    const QVector<ShowPicture> &Pictures() const { return pictures_; }
    const TransitionStyle &StyleOf(const ShowPicture &picture) const { return styles_[picture.styleIndex]; }
    int StandMs() const { return standMs_; }
    bool IsEmpty() const { return pictures_.isEmpty(); }

private:
    QString pictureFolder_;
    QString realPictureFolder_;
    QVector<ShowPicture> pictures_;
    QVector<TransitionStyle> styles_;
    int standMs_ = StandMilliseconds(30);
};

} // namespace zanto
