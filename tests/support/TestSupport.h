#pragma once
// Small helpers shared by the tests: a temporary folder per test, whole-file reads and writes, and
// waiting for something that happens later.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace zanto::test {

// A fresh temporary folder, removed (read-only bits included) when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    // The folder with a trailing separator.
    QString Path() const;
    // Path() + relative.
    QString operator/(const QString &relative) const;

private:
    QTemporaryDir dir_;
};

// Writes bytes to a file, making its folder; fails the test when it cannot.
void WriteBytes(const QString &path, const QByteArray &bytes);
// The whole file; an empty array when it cannot be read.
QByteArray ReadBytes(const QString &path);
// Everything under a folder, hidden entries included, by path below it: files with their bytes, links
// with what they name ("-> target"), folders ("<folder>"). A missing folder is an empty tree.
std::map<QString, QByteArray> Tree(const QString &folder);
// Makes a folder and its parents.
void MakeFolder(const QString &path);
// Clears or sets the owner write bit.
void SetReadOnly(const QString &path, bool readOnly);

// Processes events until `condition` holds or `timeout` passes; true when it held. The one way tests
// wait for something that happens later: a started process, a socket, a timer.
bool WaitUntil(const std::function<bool()> &condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// For tests on a real X server: the path of a script that runs a command on a virtual X server of its
// own (xvfb-run's options -a and -s), when Xvfb and xdotool are installed; else empty.
QString XvfbRunWithXdotool();
// Copies the named files of the build's staged program folder ($ZANTO_STAGE_DIR) into `folder`;
// fails the test when one cannot be copied.
void StageProgramFiles(const QString &folder, const QStringList &names);

// The windows on the screen (boxes included), by class and title, after pending events ran: for
// checks that something stayed silent.
QStringList ShownWindows();

// The text of the WizError that `action` raises, or "<no error>".
QString ErrorOf(const std::function<void()> &action);

// Sets (or with no value, removes) an environment variable while it lives, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::optional<QByteArray> &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

} // namespace zanto::test
