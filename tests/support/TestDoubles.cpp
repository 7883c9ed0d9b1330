/*
 * Replaces dialogs and drives with objects that a test fills in beforehand and inspects
 * afterwards. Dialog calls are logged before an answer is taken from the front of a queue, so
 * unanswered requests are recorded too. Drive queries look up the exact root text that DriveRoot
 * returns.
 */
#include "TestDoubles.h"

#include <QDir>

namespace zanto::test {

BoxButton ScriptedDialogs::ShowBox(const BoxRequest &request) {
    boxes.push_back(request);
    if (answers.empty())
        return UnattendedAnswer(request);
    const BoxButton answer = answers.front();
    answers.pop_front();
    return answer;
}

QStringList ScriptedDialogs::OpenPictures(const OpenPicturesRequest &request) {
    pictureRequests.push_back(request);
    if (pictureAnswers.empty())
        return {};
    // Moved out before the pop, which destroys the element.
    QStringList files = std::move(pictureAnswers.front());
    pictureAnswers.pop_front();
    return files;
}

void ScriptedDialogs::ShowHelpContents(const QString &helpFile) {
    helpCalls.push_back({helpFile, QString(), false});
    helpOpen = true;
}

void ScriptedDialogs::ShowHelpTopic(const QString &helpFile, const QString &topic) {
    helpCalls.push_back({helpFile, topic, false});
    helpOpen = true;
}

void ScriptedDialogs::CloseHelp() {
    helpCalls.push_back({QString(), QString(), true});
    helpOpen = false;
}

QString SimulatedDrives::DriveRoot(const QString &path) {
    QString folder = QDir::cleanPath(path);
    // With the slash, /mnt/a matches the root /mnt/a/ while /mnt/ab does not.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QString best;
    for (const auto &[root, drive] : drives)
        if (folder.startsWith(root) && root.size() > best.size())
            best = root;
    // Empty when no root matches, for which TypeOf then finds no entry.
    return best;
}

DriveType SimulatedDrives::TypeOf(const QString &driveRoot) {
    const auto it = drives.find(driveRoot);
    return it == drives.end() ? DriveType::NoRootDir : it->second.type;
}

std::int64_t SimulatedDrives::FreeBytes(const QString &driveRoot) {
    const auto it = drives.find(driveRoot);
    // An injected fault hides the sizes only; TypeOf still reports the drive.
    if (it == drives.end() || FileFaultInjected(FileOp::DriveQuery, driveRoot))
        return -1;
    return it->second.free;
}

std::int64_t SimulatedDrives::TotalBytes(const QString &driveRoot) {
    const auto it = drives.find(driveRoot);
    if (it == drives.end() || FileFaultInjected(FileOp::DriveQuery, driveRoot))
        return -1;
    return it->second.total;
}

} // namespace zanto::test
