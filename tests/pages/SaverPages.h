#pragma once
// What the tests of the new saver, selection and definition pages share: their catalogue texts,
// projects made on disk, the reference files of the settings and sequence files, the error boxes.
#include "PageHarness.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace zanto::test {

class SaverPageTest : public PageTest {
protected:
    SaverPageTest();

    QString Root() const { return ProgramFolder(); }
    QString Project(const QString &name) const { return Root() + name + QStringLiteral("/"); }
    // A project as the new saver page leaves it, with the sequences given (first on top).
    void MakeProject(const QString &name, const QString &comment, const QStringList &sequences = {});
    void RemoveProject(const QString &name);
    // The error reports shown, in order (their texts).
    QStringList ErrorTexts() const;
    // Every file under the saver root with its bytes, for "nothing changed" checks.
    std::vector<std::pair<QString, QByteArray>> Snapshot() const;
};

// A saver engine that records its arguments and working folder in `record` (which appears whole).
void PutRecordingEngine(const QString &engine, const QString &record);
// The bytes of a reference file beside the tests.
QByteArray Reference(const char *name);
// Waits (processing events) until the file exists; false after ten seconds.
bool WaitForFile(const QString &path);

} // namespace zanto::test
