#include "ShowScript.h"

#include "FileSystem.h"
#include "SaverStore.h"
#include "FileFormat.h"

namespace zanto {

ShowScript ShowScript::Load(const QString &engineFolder) {
    ShowScript script;
    const QString folder = WithTrailingSeparator(engineFolder);
    script.pictureFolder_ = WithTrailingSeparator(folder + ReadSaverCurrent(folder + SaverSettingsFileName));
    const QString sequenceFile = script.pictureFolder_ + SequenceFileName;

    bool speedRead = false;
    for (const QString &name : ReadSequenceList(sequenceFile)) {
        Sequence sequence;
        if (!ReadSequence(sequenceFile, name, sequence))
            continue;
        if (!speedRead) {
            script.standMs_ = StandMilliseconds(sequence.speedValue);
            speedRead = true;
        }
        const int styleIndex = int(script.styles_.size());
        script.styles_.append(ParseEffect(sequence.effect));
        for (const QString &picture : sequence.pictures)
            if (IsPlainName(picture))
                script.pictures_.append({script.pictureFolder_ + picture, styleIndex});
    }
    return script;
}

} // namespace zanto
