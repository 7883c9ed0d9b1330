#pragma once
// What a saver shows, read from the files beside an engine copy: the settings file "ZANTO.INI"
// names the picture folder ("Current", default "ZANTO"), whose sequence file "ZANTO.SEQ" lists the
// sequences, their pictures and transitions, and the project speed. Only the store's readers touch
// the files, and the sequence file is read once. A picture name that is not a plain file name
// ("..", separators) is left out here, and a picture folder that leads out of the engine's folder
// (through a link) gives an empty script, so nothing outside is ever opened. Missing files give an
// empty script.
//
// A preview of one sequence keeps only that sequence (its name compared without regard to letter
// case), its pictures from the chosen one on and then from its start, the chosen one first also
// when they are shuffled; a name the list does not hold shows nothing.
//
// Each sequence also says how its pictures are shown: in list order or shuffled, with which caption
// (resolved here into each picture's text), still or with a gentle pan and zoom; and the project
// says whether several screens show different pictures.
#include "EngineOptions.h"
#include "TransitionStyle.h"

#include <QString>
#include <QVector>

namespace zanto {

struct ShowPicture {
    QString path; // full path inside the picture folder
    QString name; // the file name in the picture folder
    int styleIndex = 0;
    QString caption; // the text drawn over it; empty: none
    Motion motion = Motion::Still;
};

// The pictures of one sequence: `count` of them from `first` on.
struct ShowSequenceSpan {
    int first = 0;
    int count = 0;
    ShowOptions show;
    QString name;
};

class ShowScript {
public:
    static ShowScript Load(const QString &engineFolder, const SequenceChoice &only = {});

    const QString &PictureFolder() const { return pictureFolder_; }
    // The picture folder with its links resolved; pictures are opened only inside it.
    const QString &RealPictureFolder() const { return realPictureFolder_; }
    // Every picture of every sequence, in list order, each with its sequence's transition.
    const QVector<ShowPicture> &Pictures() const { return pictures_; }
    const TransitionStyle &StyleOf(const ShowPicture &picture) const { return styles_[picture.styleIndex]; }
    // The sequences with pictures, in list order.
    const QVector<ShowSequenceSpan> &Sequences() const { return sequences_; }
    // Several screens show different pictures at the same moment.
    bool EachScreen() const { return eachScreen_; }
    int StandMs() const { return standMs_; }
    bool IsEmpty() const { return pictures_.isEmpty(); }
    // Whether the first picture comes first, even in a shuffled sequence (a preview from a picture).
    bool StartsWithFirst() const { return startsWithFirst_; }

private:
    void KeepOnly(const SequenceChoice &only);

    QString pictureFolder_;
    QString realPictureFolder_;
    QVector<ShowPicture> pictures_;
    QVector<TransitionStyle> styles_;
    QVector<ShowSequenceSpan> sequences_;
    bool eachScreen_ = false;
    bool startsWithFirst_ = false;
    int standMs_ = StandMilliseconds(30);
};

} // namespace zanto
