#pragma once
// What a saver shows, read from the files beside an engine copy: the settings file "ZANTO.INI"
// names the picture folder ("Current", default "ZANTO"), whose sequence file "ZANTO.SEQ" lists the
// sequences, their pictures and transitions, and the project speed. Only the store's readers touch
// the files. A picture name that is not a plain file name ("..", separators) is left out here, so
// nothing outside the picture folder is ever opened. Missing files give an empty script.
#include "TransitionStyle.h"

#include <QString>
#include <QVector>

namespace zanto {

struct ShowPicture {
    QString path; // full path inside the picture folder
    int styleIndex = 0;
};

class ShowScript {
public:
    static ShowScript Load(const QString &engineFolder);

    const QString &PictureFolder() const { return pictureFolder_; }
    // Every picture of every sequence, in list order, each with its sequence's transition.
    const QVector<ShowPicture> &Pictures() const { return pictures_; }
    const TransitionStyle &StyleOf(const ShowPicture &picture) const { return styles_[picture.styleIndex]; }
    int StandMs() const { return standMs_; }
    bool IsEmpty() const { return pictures_.isEmpty(); }

private:
    QString pictureFolder_;
    QVector<ShowPicture> pictures_;
    QVector<TransitionStyle> styles_;
    int standMs_ = StandMilliseconds(30);
};

} // namespace zanto
