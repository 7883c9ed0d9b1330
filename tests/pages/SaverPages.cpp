/*
 * Builds saver projects on disk for the page tests and reads back what the pages did to them.
 * MakeProject lays out a project folder under the program folder. Snapshot captures the whole
 * tree, so a test can compare it before and after an action, and ErrorTexts picks the error boxes
 * out of what the scripted dialogs recorded. PutRecordingEngine and WaitForFile work as a pair to
 * show how an engine was started.
 */
#include "SaverPages.h"

#include "Dialogs.h"
#include "SaverStore.h"
#include "SequenceFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace zanto::test {

SaverPageTest::SaverPageTest() {
    // Runs after PageTest's constructor and writes to the same catalogue path.
    WriteCatalog(CatalogText("[COMMON]\n"
                             "Sure=Are you sure?\n"
                             "Del=Delete it?\n"
                             "BadSeqName=Bad sequence name\n"
                             "BadSaverName=Bad saver name\n"
                             "SaverNameTooLong=Too long a saver name\n"
                             "[NEW]\n"
                             "L01=New saver\nL05=Name of the saver:\nL06=Comment:\n"
                             "B04=Create\nL04=Create it.\nB03=Help\nL03=Help on it.\nB02=Back\nL02=Go back.\n"
                             "[SELECT]\n"
                             "L01=Choose a saver\nL05=Saver:\nL06=Its comment:\n"
                             "B04=Open\nL04=Open it.\nB07=Delete\nL07=Delete it.\n"
                             "B03=Help\nL03=Help on it.\nB02=Back\nL02=Go back.\n"
                             "[DEFINE]\n"
                             "L01=Define the saver\nL05=Sequence:\nL06=Saver comment:\n"
                             "B04=Open sequence\nL04=Go on.\nB07=Preview\nL07=Show it.\n"
                             "B03=Help\nL03=Help on it.\nB02=Back\nL02=Go back.\n"));
}

void SaverPageTest::MakeProject(const QString &name, const QString &comment, const QStringList &sequences) {
    // Project ends the path with a slash, so the file names below are simply appended.
    const QString folder = Project(name);
    MakeFolder(folder + PictureFolderName);
    WriteBytes(folder + EngineFileName, "engine of " + name.toUtf8());
    CreateSaverSettings(folder + SaverSettingsFileName);
    WriteSaverComment(folder + SaverSettingsFileName, comment);
    const QString sequenceFile = SequenceFileIn(folder);
    CreateSequenceFile(sequenceFile);
    QStringList list;
    // Goes from last to first, so each call passes a list with the new name on top. For {"a", "b"}
    // the calls get {"b"}, then {"a", "b"}.
    for (auto it = sequences.crbegin(); it != sequences.crend(); ++it) {
        list.prepend(*it);
        AddSequence(sequenceFile, list, QStringLiteral("Bad sequence name"));
    }
}

void SaverPageTest::RemoveProject(const QString &name) {
    QDir(Project(name)).removeRecursively();
}

// The engine is a shell script. The record path stands in single quotes there, so it must not
// contain one itself. "$*" joins the arguments with spaces into one line.
void PutRecordingEngine(const QString &engine, const QString &record) {
    // Written whole under another name, then renamed: the record is complete once it exists.
    const QByteArray file = QFile::encodeName(record);
    WriteBytes(engine, "#!/bin/sh\n{ printf 'args:%s\\n' \"$*\"; printf 'cwd:%s\\n' \"$(pwd)\"; } > '" +
                           file + ".part' && mv '" + file + ".part' '" + file + "'\n");
    // Adds the owner's execute right to those the file already has, so that it can be started as a
    // program.
    QFile::setPermissions(engine, QFile::permissions(engine) | QFileDevice::ExeOwner);
}

QStringList SaverPageTest::ErrorTexts() const {
    QStringList texts;
    for (const BoxRequest &box : dialogs_.boxes)
        if (box.icon == BoxIcon::Error)
            texts.append(box.text);
    return texts;
}

std::vector<std::pair<QString, QByteArray>> SaverPageTest::Snapshot() const {
    std::vector<std::pair<QString, QByteArray>> files;
    QDirIterator it(Root(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Folders get a fixed marker in place of bytes, so an empty folder made or removed also
        // changes the snapshot.
        files.emplace_back(path, QFileInfo(path).isDir() ? QByteArray("<folder>") : ReadBytes(path));
    }
    // QDirIterator promises no order; sorting makes two snapshots comparable with ==.
    std::sort(files.begin(), files.end());
    return files;
}

QByteArray Reference(const char *name) {
    QFile file(QStringLiteral(ZANTO_PAGE_REFERENCES "/") + QString::fromLatin1(name));
    // A file that cannot be opened fails the test under its name, and the function goes on to
    // return empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

bool WaitForFile(const QString &path) {
    return WaitUntil([&] { return QFile::exists(path); });
}

} // namespace zanto::test
