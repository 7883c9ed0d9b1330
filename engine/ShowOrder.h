#pragma once
// The order in which a show's pictures come, round after round: the sequences in list order, the
// pictures of each as listed or, for a shuffled sequence, in a new order each round, each once, and
// never the same picture twice in a row where another can stand between them (across a round's
// boundary too). The same seed gives the same order. On several screens, each screen takes the
// picture `offset` places further along the same round, so that the screens show different pictures
// at the same moment (as long as there are as many pictures as screens).
#include "ShowScript.h"

#include <vector>

namespace zanto {

class ShowOrder {
public:
    ShowOrder(const ShowScript &script, quint64 seed, int offset = 0);

    // The index (into the script's pictures) of the next picture; -1 when there is none.
    int Next();

private:
    void NewRound();
    bool SamePicture(int a, int b) const;
    // Whether the picture at `at` of the round follows or precedes its own kind.
    bool Repeats(size_t at) const;
    quint64 NextRandom();

    QVector<ShowPicture> pictures_;
    QVector<ShowSequenceSpan> sequences_;
    std::vector<int> round_;
    size_t at_ = 0;
    size_t offset_ = 0;
    int last_ = -1; // the last of the round before
    quint64 random_;
    bool firstStaysFirst_;
};

} // namespace zanto
