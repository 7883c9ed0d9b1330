#pragma once
// What the copy tests share: a scripted observer that records what the engine shows and answers
// its boxes from a queue, and a fixture with a source folder, a register of installs under way and
// drives made of real folders (SimulatedDisks).
#include "CopyEngine.h"
#include "FileSystem.h"
#include "SimulatedDisks.h"
#include "TestDoubles.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zanto::test {

class ScriptedObserver : public CopyObserver {
public:
    struct Box {
        CopyBox kind;
        BoxRequest request;
    };

    void ShowActivity(const QString &text) override { activities.push_back(text); }
    void ShowFileName(const QString &name) override {
        if (!name.isEmpty())
            fileNames.push_back(name);
        if (onFileName)
            onFileName(name);
    }
    void ShowProgress(std::int64_t done, std::int64_t total) override { progress.emplace_back(done, total); }
    void BringToFront() override { ++broughtToFront; }
    BoxButton Ask(CopyBox kind, const BoxRequest &request) override {
        boxes.push_back({kind, request});
        if (whileAsking)
            whileAsking(kind);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected box: " << request.text.toStdString();
            for (BoxButton giveUp : {BoxAbort, BoxCancel, BoxNo, BoxOk})
                if (request.buttons & giveUp)
                    return giveUp;
            return BoxNoButton;
        }
        const BoxButton answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ProcessMessages() override { QCoreApplication::processEvents(); }

    std::vector<Box> BoxesOf(CopyBox kind) const {
        std::vector<Box> found;
        for (const Box &box : boxes)
            if (box.kind == kind)
                found.push_back(box);
        return found;
    }

    std::deque<BoxButton> answers;
    std::function<void(CopyBox)> whileAsking;        // runs while a box is open
    std::function<void(const QString &)> onFileName; // runs when a file name is shown
    std::vector<QString> activities;
    std::vector<QString> fileNames;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    std::vector<Box> boxes;
    int broughtToFront = 0;
};

// Texts that say which key they are, with the placeholders of the catalogue's.
inline CopyTexts MarkedTexts() {
    CopyTexts t;
    t.MsgCopyFile = "CopyFile";
    t.MsgPrepareFile = "PrepareFile";
    t.MsgNotEnougf = "NotEnougf";
    t.MsgCopyAnyHow = "CopyAnyHow";
    t.MsgReadOnly = "ReadOnly";
    t.MsgDirNotExists = "DirNotExists %s";
    t.MsgError = "Error";
    t.MsgInsert = "Insert";
    t.MsgCantCopy = "CantCopy";
    t.MsgTooBig = "TooBig %s";
    t.MsgCantWrite = "CantWrite %s on %s";
    t.MsgStopIt = "StopIt";
    t.MsgStopped = "Stopped";
    t.MsgSure = "Sure";
    t.MsgCopyFailed = "CopyFailed %s";
    t.MsgNotRestored = "NotRestored %s in %s";
    t.MsgLinkedFolder = "Linked folder %s";
    return t;
}

class CopyFixture : public ::testing::Test {
public:
    CopyFixture() : disks(work / "disks/"), engine(observer, disks, MarkedTexts(), work / "installs/") {
        MakeFolder(source);
    }

    // Presses the stop button as the page would: the error it raises is what the page shows.
    QString PressStop() {
        stopErrors.push_back(ErrorOf([this] { engine.Stop(); }));
        return stopErrors.back();
    }

protected:
    // What calls left behind anywhere in the test's folders: backup folders and what they hold,
    // temporary files, notes in the register.
    QStringList LeftBehind() const {
        QStringList left;
        QDirIterator it(work.Path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QFileInfo(path).fileName();
            if (path.contains(BackupFolderPrefix) || name.contains(".tmp") ||
                path.startsWith(work / "installs/"))
                left << path.mid(work.Path().size());
        }
        return left;
    }

    TempFolder work;
    const QString source = work / "src/";
    ScriptedObserver observer;
    SimulatedDisks disks;
    CopyEngine engine;
    std::vector<QString> stopErrors;
};

// Presses the stop button while a worker is in the middle of copying `target`: at the file's first
// chunk the worker raises a flag and waits until the user-interface thread, which looks at the flag
// on a timer, has pressed the stop. That can only happen when the engine handles messages while it
// waits for the worker.
class StopWhileCopying {
public:
    StopWhileCopying(CopyFixture &fixture, QString target,
                     std::function<bool(FileOp, const QString &)> more = {})
        : target_(std::move(target)), fault_([this, more = std::move(more)](FileOp op, const QString &path) {
              // A finished copy's temporary file renamed over the target, not a saved entry put back.
              if (op == FileOp::Rename && path == target_ && fromTemp_)
                  putInPlace = true;
              if (op == FileOp::Rename)
                  fromTemp_ = QFileInfo(path).fileName().contains(".tmp");
              if (op == FileOp::WriteChunk && path == target_ && !pressed.exchange(true)) {
                  workerWaiting = true;
                  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                  while (!stopDone && std::chrono::steady_clock::now() < giveUp)
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  answeredWhileCopying = stopDone.load();
              }
              return more && more(op, path);
          }) {
        QObject::connect(&look_, &QTimer::timeout, [this, &fixture] {
            if (workerWaiting && !stopDone) {
                fixture.PressStop();
                stopDone = true;
            }
        });
        look_.start(1);
    }

    std::atomic<bool> pressed{false};
    std::atomic<bool> answeredWhileCopying{false};
    std::atomic<bool> putInPlace{false}; // the file was completed and renamed into place

private:
    std::atomic<bool> workerWaiting{false};
    std::atomic<bool> stopDone{false};
    std::atomic<bool> fromTemp_{false};
    const QString target_;
    QTimer look_;
    ScopedFileFault fault_;
};

} // namespace zanto::test
