/*
 * Helpers that prepare files, folders and environment variables for a test, and then read back
 * folders, windows and errors as plain values to compare. TempFolder and ScopedEnv undo their work
 * in their destructors. Helpers built on ASSERT return early only from themselves, so the calling
 * test runs on after a failure.
 */
#include "TestSupport.h"

#include "WizError.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace zanto::test {

TempFolder::TempFolder() {
    EXPECT_TRUE(dir_.isValid());
}

TempFolder::~TempFolder() {
    // Give back write permission so the folder can be removed.
    QDirIterator it(dir_.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    // This runs before `dir_` itself is destroyed. SetReadOnly passes over links, so files they
    // point to outside the folder keep their permissions.
    while (it.hasNext())
        SetReadOnly(it.next(), false);
}

QString TempFolder::Path() const {
    // The trailing slash lets operator/ simply append, and makes Tree's keys relative: "a/b.txt",
    // where a folder given without it yields "/a/b.txt".
    return dir_.path() + QLatin1Char('/');
}

QString TempFolder::operator/(const QString &relative) const {
    return Path() + relative;
}

void WriteBytes(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

std::map<QString, QByteArray> Tree(const QString &folder) {
    std::map<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // The link test comes first because isDir follows links, and a link to a folder would
        // otherwise be listed as a folder.
        tree[path.mid(folder.size())] = info.isSymLink() ? "-> " + info.symLinkTarget().toUtf8()
                                        : info.isDir()   ? QByteArray("<folder>")
                                                         : ReadBytes(path);
    }
    return tree;
}

// A file that is missing or can't be opened gives the same empty result as an empty file.
QByteArray ReadBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void MakeFolder(const QString &path) {
    ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
}

void SetReadOnly(const QString &path, bool readOnly) {
    QFileInfo info(path);
    if (info.isSymLink())
        return;
    QFile::Permissions perms = QFile::permissions(path);
    if (readOnly)
        perms &= ~(QFile::WriteOwner | QFile::WriteUser);
    else
        perms |= QFile::WriteOwner | QFile::WriteUser;
    QFile::setPermissions(path, perms);
}

// The condition is tested before the deadline, so even a zero timeout checks it once. qWait keeps
// the event loop running, so the condition may depend on timers or queued signals.
bool WaitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

QStringList ShownWindows() {
    QCoreApplication::processEvents();
    QStringList shown;
    for (const QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            shown << QStringLiteral("%1 \"%2\"")
                         .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle());
    return shown;
}

// Exceptions other than WizError pass through to the caller.
QString ErrorOf(const std::function<void()> &action) {
    try {
        action();
    } catch (const WizError &error) {
        return error.Text();
    }
    return QStringLiteral("<no error>");
}

// The old state is taken before the body changes it. `had_` is needed because qgetenv returns an
// empty value both for an unset variable and for one set to nothing.
ScopedEnv::ScopedEnv(const char *name, const std::optional<QByteArray> &value)
    : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (had_)
        qputenv(name_, old_);
    else
        qunsetenv(name_);
}

QString XvfbRunWithXdotool() {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return {};
    return QStringLiteral(ZANTO_XVFB_RUN_SCRIPT);
}

// QFile::copy doesn't overwrite, so a name already present in `folder` fails the test and the
// names after it aren't copied.
void StageProgramFiles(const QString &folder, const QStringList &names) {
    const QDir stage(qEnvironmentVariable("ZANTO_STAGE_DIR"));
    for (const QString &name : names)
        ASSERT_TRUE(QFile::copy(stage.filePath(name), QDir(folder).filePath(name))) << name.toStdString();
}

} // namespace zanto::test
