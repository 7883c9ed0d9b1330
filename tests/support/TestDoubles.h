#pragma once
// Stand-ins for the services in tests: scripted dialogs, a simulated drive table and a scoped file
// fault.
#include "Dialogs.h"
#include "Drives.h"
#include "FileSystem.h"

#include <deque>
#include <map>
#include <vector>

namespace zanto::test {

// Records every call and answers boxes from a queue (when the queue is empty: the box's default,
// else its safe answer), and pictures from a queue of lists.
class ScriptedDialogs : public Dialogs {
public:
    struct HelpCall {
        QString helpFile;
        QString topic; // empty: contents
        bool close = false;
    };

    BoxButton ShowBox(const BoxRequest &request) override;
    QStringList OpenPictures(const OpenPicturesRequest &request) override;
    void ShowHelpContents(const QString &helpFile) override;
    void ShowHelpTopic(const QString &helpFile, const QString &topic) override;
    void CloseHelp() override;

    void QueueAnswer(BoxButton answer) { answers.push_back(answer); }
    void QueuePictures(QStringList files) { pictureAnswers.push_back(std::move(files)); }

    std::deque<BoxButton> answers;
    std::deque<QStringList> pictureAnswers;
    std::vector<BoxRequest> boxes;
    std::vector<OpenPicturesRequest> pictureRequests;
    std::vector<HelpCall> helpCalls;
    bool helpOpen = false;
};

// A table of made-up drives by root folder; a path belongs to the longest root that prefixes it.
// A disk can be swapped by changing its entry.
class SimulatedDrives : public DriveTable {
public:
    struct Drive {
        DriveType type = DriveType::Fixed;
        std::int64_t total = -1;
        std::int64_t free = -1;
    };
    std::map<QString, Drive> drives; // root (with trailing separator) -> drive

    QString DriveRoot(const QString &path) override;
    DriveType TypeOf(const QString &driveRoot) override;
    std::int64_t FreeBytes(const QString &driveRoot) override;
    std::int64_t TotalBytes(const QString &driveRoot) override;
};

// Installs a hook for the lifetime of the object (tests).
class ScopedFileFault {
public:
    explicit ScopedFileFault(FileFaultHook hook) { SetFileFaultHook(std::move(hook)); }
    ~ScopedFileFault() { SetFileFaultHook({}); }
    ScopedFileFault(const ScopedFileFault &) = delete;
    ScopedFileFault &operator=(const ScopedFileFault &) = delete;
};

} // namespace zanto::test
