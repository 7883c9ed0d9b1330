#include "ShowOrder.h"

#include "SplitMix.h"

#include <algorithm>
#include <utility>

namespace zanto {

ShowOrder::ShowOrder(const ShowScript &script, quint64 seed, int offset)
    // A stream of its own, so the transitions drawn from the seed do not change with the order.
    : pictures_(script.Pictures()), sequences_(script.Sequences()),
      offset_(pictures_.isEmpty() ? 0 : size_t(std::max(0, offset)) % size_t(pictures_.size())),
      random_(seed ^ 0x5A4E544F5348464Cull), firstStaysFirst_(script.StartsWithFirst()) {}

int ShowOrder::Next() {
    if (pictures_.isEmpty())
        return -1;
    // The round's last entry is saved before NewRound clears the list, because Repeats compares
    // the new first entry with it.
    if (at_ >= round_.size()) {
        if (!round_.empty())
            last_ = round_.back();
        NewRound();
    }
    // With 5 pictures and offset 2, the places read are 2, 3, 4, 0, 1.
    return round_[(at_++ + offset_) % round_.size()];
}

bool ShowOrder::Repeats(size_t at) const {
    const int before = at > 0 ? round_[at - 1] : last_;
    return SamePicture(before, round_[at]) ||
           (at + 1 < round_.size() && SamePicture(round_[at], round_[at + 1]));
}

bool ShowOrder::SamePicture(int a, int b) const {
    return a >= 0 && b >= 0 && pictures_[a].name.compare(pictures_[b].name, Qt::CaseInsensitive) == 0;
}

void ShowOrder::NewRound() {
    round_.clear();
    at_ = 0;
    for (const ShowSequenceSpan &span : sequences_) {
        const size_t first = round_.size();
        for (int i = 0; i < span.count; ++i)
            round_.push_back(span.first + i);
        if (span.show.order != PictureOrder::Shuffled || span.count < 2)
            continue;
        const size_t end = round_.size();
        for (size_t i = end - 1; i > first; --i)
            std::swap(round_[i], round_[first + NextRandom() % (i - first + 1)]);
        // A picture that would follow itself changes place with another where neither repeats.
        for (size_t j = first; j < end; ++j) {
            if (!Repeats(j))
                continue;
            for (size_t k = first; k < end; ++k) {
                std::swap(round_[j], round_[k]);
                if (!Repeats(j) && !Repeats(k))
                    break;
                std::swap(round_[j], round_[k]);
            }
        }
    }
    // A preview from a chosen picture shows it first, in its first round.
    if (firstStaysFirst_ && !round_.empty()) {
        std::iter_swap(round_.begin(), std::find(round_.begin(), round_.end(), 0));
        firstStaysFirst_ = false;
    }
}

quint64 ShowOrder::NextRandom() {
    return NextSplitMix64(random_);
}

} // namespace zanto
