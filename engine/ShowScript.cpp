/*
 * Builds the script in one pass: it finds the picture folder, checks where it really lies, reads
 * the sequence file and flattens its sequences into a single picture list. Spans mark each
 * sequence's stretch of that list, and each picture carries the index of its style. Narrowing to
 * one chosen sequence comes last, because it picks its pictures out of the finished list.
 */
#include "ShowScript.h"

#include "FileFormat.h"
#include "FileSystem.h"
#include "ReadOnlyFile.h"
#include "SaverStore.h"
#include "SequenceFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

namespace zanto {

namespace {

// The text a caption of `kind` shows for one picture.
QString CaptionText(CaptionKind kind, const QString &picture, const PictureNote &note) {
    switch (kind) {
    case CaptionKind::Name:
        return QFileInfo(picture).completeBaseName();
    case CaptionKind::Date: {
        const QDateTime taken = QDateTime::fromString(note.taken, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // A date that is missing or in another form gives no caption rather than a wrong one.
        return taken.isValid() ? QLocale().toString(taken.date(), QLocale::LongFormat) : QString();
    }
    case CaptionKind::Words:
        return note.words;
    case CaptionKind::None:
        break;
    }
    return {};
}

} // namespace

ShowScript ShowScript::Load(const QString &engineFolder, const SequenceChoice &only) {
    ShowScript script;
    const QString folder = WithTrailingSeparator(engineFolder);
    script.pictureFolder_ = WithTrailingSeparator(folder + ReadSaverCurrent(folder + SaverSettingsFileName));
    // The picture folder, links followed, must lie in the engine's folder.
    const QString realPictures = RealFolderPath(script.pictureFolder_);
    if (realPictures.isEmpty() || !LiesInside(realPictures, RealFolderPath(folder)))
        return script;
    script.realPictureFolder_ = realPictures;

    const SaverSequences all = ReadAllSequences(script.pictureFolder_ + SequenceFileName);
    // Without sequences the members keep their defaults, so the stand time stays valid.
    if (!all.sequences.isEmpty()) {
        script.standMs_ = StandMilliseconds(all.saver.speedValue);
        script.eachScreen_ = all.saver.eachScreen;
    }
    for (const NamedSequence &named : all.sequences) {
        const Sequence &sequence = named.sequence;
        // Taken before the append, so it is the new style's own index. A sequence that ends up
        // without pictures still leaves its style here, which keeps later indexes right.
        const int styleIndex = int(script.styles_.size());
        script.styles_.append(ParseEffect(sequence.effect));
        ShowSequenceSpan span{int(script.pictures_.size()), 0, sequence.show, named.name};
        for (qsizetype i = 0; i < sequence.pictures.size(); ++i) {
            const QString &picture = sequence.pictures[i];
            if (IsPlainName(picture))
                script.pictures_.append({script.pictureFolder_ + picture, picture, styleIndex,
                                         CaptionText(sequence.show.caption, picture, sequence.notes[i]),
                                         sequence.show.motion});
        }
        // Counted afterwards because names may have been skipped: with 10 pictures before it and 3
        // of 4 names accepted, the span is first 10, count 3.
        span.count = int(script.pictures_.size()) - span.first;
        if (span.count > 0)
            script.sequences_.append(span);
    }
    if (!only.name.isEmpty())
        script.KeepOnly(only);
    return script;
}

void ShowScript::KeepOnly(const SequenceChoice &only) {
    QVector<ShowPicture> kept;
    QVector<ShowSequenceSpan> spans;
    for (const ShowSequenceSpan &span : std::as_const(sequences_)) {
        if (span.name.compare(only.name.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        // The choice counts from 1. With 5 pictures, 3 gives the order 2, 3, 4, 0, 1; a number
        // past the end, such as 9, starts at 0.
        const int start = only.first - 1 < span.count ? only.first - 1 : 0;
        for (int i = 0; i < span.count; ++i)
            kept.append(pictures_[span.first + (start + i) % span.count]);
        spans.append({0, span.count, span.show, span.name});
        break;
    }
    // The styles stay untouched, since the kept pictures still index into the full list.
    pictures_ = std::move(kept);
    sequences_ = std::move(spans);
    startsWithFirst_ = true;
}

} // namespace zanto
