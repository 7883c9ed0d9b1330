// Any bytes as a sequence file: every reader, which must agree with one another.
#include "FuzzFile.h"
#include "SequenceFile.h"

#include <QSet>

#include <cstdint>

using namespace zanto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const QString path = fuzz::ScratchFile("ZANTO.SEQ");
    fuzz::WriteScratch(path, data, size);
    const QStringList names = ReadSequenceList(path);
    const QList<NamedSequence> all = ReadAllSequences(path);
    fuzz::Require(all.size() <= names.size());
    const UsedPictures used = GatherUsedPictures(path);
    for (const NamedSequence &named : all) {
        Sequence one;
        fuzz::Require(ReadSequence(path, named.name, one));
        fuzz::Require(one.pictures == named.sequence.pictures && one.effect == named.sequence.effect &&
                      one.speedValue == named.sequence.speedValue);
        fuzz::Require(ReadPictures(path, named.name) == named.sequence.pictures);
        // The gathering looks sections up by the listed name as it stands, the other readers
        // by the name trimmed: they agree on names without control characters or blanks at an end.
        const bool trimmed = named.name.front().unicode() > 32 && named.name.back().unicode() > 32;
        for (const QString &picture : named.sequence.pictures)
            fuzz::Require(!trimmed || used.Contains(picture));
    }
    return 0;
}
