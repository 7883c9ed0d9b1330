#include "ShowScript.h"

#include "FileFormat.h"
#include "FileSystem.h"
#include "ReadOnlyFile.h"
#include "SaverStore.h"
#include "SequenceFile.h"

namespace zanto {

ShowScript ShowScript::Load(const QString &engineFolder) {
    ShowScript script;
    const QString folder = WithTrailingSeparator(engineFolder);
    script.pictureFolder_ = WithTrailingSeparator(folder + ReadSaverCurrent(folder + SaverSettingsFileName));
    // The picture folder, links followed, must lie in the engine's folder.
    const QString realPictures = RealFolderPath(script.pictureFolder_);
    if (realPictures.isEmpty() || !LiesInside(realPictures, RealFolderPath(folder)))
        return script;
    script.realPictureFolder_ = realPictures;

    bool speedRead = false;
    for (const NamedSequence &named : ReadAllSequences(script.pictureFolder_ + SequenceFileName)) {
        const Sequence &sequence = named.sequence;
        if (!speedRead) {
            script.standMs_ = StandMilliseconds(sequence.speedValue);
            speedRead = true;
        }
        const int styleIndex = int(script.styles_.size());
        script.styles_.append(ParseEffect(sequence.effect));
        for (const QString &picture : sequence.pictures)
            if (IsPlainName(picture))
                script.pictures_.append({script.pictureFolder_ + picture, picture, styleIndex});
    }
    return script;
}

} // namespace zanto
