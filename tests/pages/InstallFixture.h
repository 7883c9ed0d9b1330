#pragma once
// What the install page tests share: the catalogue of the install, copy and target folder pages,
// saver projects with pictures, the ways to start an install, and a stop pressed during a copy.
#include "SaverPages.h"

#include "CopyDir.h"
#include "DirSel.h"
#include "FileSystem.h"
#include "Install.h"
#include "ProfileFile.h"
#include "SaverStore.h"
#include "SequenceFile.h"
#include "Starting.h"
#include "SystemFolders.h"
#include "WindowsActivation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace zanto::test {

constexpr std::int64_t Plenty = std::int64_t{1} << 40;

class InstallPageTest : public SaverPageTest {
protected:
    InstallPageTest() {
        WriteCatalog(CatalogText(
            "[COMMON]\n"
            "Sure=Are you sure?\nStopIt=Stop copying?\nStopped=Copy stopped\n"
            "Done=Done\nCopyFile=Copying\nPrepareFile=Preparing\nReadOnly=Read only\n"
            "NotEnougf=Not enough space\nCopyAnyHow=Copy anyhow?\nError=Error\n"
            "DirNotExists=No folder %s\nCopyFailed=Could not copy %s\nCantRegister=Not registered in %s\n"
            "LinkedFolder=Linked folder %s\n"
            "NoSaverHost=No host\n"
            "[INSTALL]\nL01=Install\nL07=Saver:\nL06=Comment:\nB04=Install\nL04=Into the system.\n"
            "B05=To folder\nL05=Into a folder.\nB03=Help\nL03=Help.\nB02=Back\nL02=Go back.\n"
            "[COPYDIR]\nL01=Copying\nL04=Wait\nL00=File\nB03=Help\nL03=Help.\nB02=Stop\n"
            "L02=Stop it.\n"
            "[SELECTDIR]\nL01=Target\nL06=Drive:\nL07=Folders:\nL08=New name:\nB04=OK\n"
            "L04=Take it.\nB05=New\nL05=Make it.\nB03=Help\nL03=Help.\nB02=Cancel\nL02=Back.\n"));
        drives_.drives[QStringLiteral("/")] = {DriveType::Fixed, Plenty, Plenty};
        StartWizard();
        // The desktop's screen saver host: xscreensaver on a fresh account.
        Globals().SaverHosts = {userData_ / QStringLiteral(".xscreensaver"),
                                userData_ / QStringLiteral("XScreenSaver.defaults"),
                                {}};
        WriteBytes(Globals().SaverHosts.defaultsFile, "*programs: maze --root\n");
        Globals().SaverPrograms = {}; // no other host, nothing started
    }

    QString WinDir() const { return Globals().WinDir; }
    WizGlobals &Globals() const { return const_cast<WizGlobals &>(globals_); }
    TFormInstall &Install() { return *wizard_->FormInstall; }
    TFormCopyDir &CopyPage() { return *wizard_->FormCopyDir; }
    TFormDirSelect &Target() { return *wizard_->FormDirSelect; }
    QComboBox &List() { return *Find<QComboBox>(Install(), "ComboBoxSaverName"); }

    // A project whose one sequence uses `used`; `unused` bitmaps lie beside them.
    void MakeSaver(const QString &name, const QStringList &used, const QStringList &unused = {}) {
        MakeProject(name, "comment of " + name, {QStringLiteral("Show")});
        const QString pictures = PictureFolder(Root(), name);
        for (const QString &bitmap : used + unused)
            WriteBytes(pictures + bitmap, "bitmap " + bitmap.toUtf8() + " of " + name.toUtf8());
        SaveSequence(SequenceFileIn(Project(name)), QStringLiteral("Show"), used, Method::Spin, Speed::Slow);
    }
    void OpenInstall() {
        wizard_->FormStarting->ShowPage();
        Click(*wizard_->FormStarting, "SpeedButtonInstall");
    }
    void Choose(const QString &name) {
        const int at = List().findText(name);
        ASSERT_GE(at, 0);
        List().setCurrentIndex(at);
        emit List().activated(at);
    }
    int DoneBoxes() const {
        int count = 0;
        for (const BoxRequest &box : dialogs_.boxes)
            count += box.text.section(QLatin1Char('\n'), 0, 0) == QStringLiteral("Done");
        return count;
    }
    // Runs `onTarget` once the target folder page is shown (the install page waits for it then).
    void WhenTargetShown(std::function<void(TFormDirSelect &)> onTarget) {
        auto *look = new QTimer(&Install());
        QObject::connect(look, &QTimer::timeout, look, [this, look, onTarget] {
            if (!Target().isVisible())
                return;
            look->stop();
            look->deleteLater();
            onTarget(Target());
        });
        look->start(1);
    }
    // Copies the chosen project to `folder` through the target folder page and its Ok button.
    void CopyTo(const QString &folder) {
        WhenTargetShown([folder](TFormDirSelect &target) {
            target.Folder = folder; // as Ok would take it
            target.Accepted = true;
            target.close();
        });
        Click(Install(), "SpeedButtonDisk");
    }
    bool SettingsUntouched() const {
        return !QFileInfo::exists(SystemIniFile(WinDir())) && !QFileInfo::exists(RegistryFile());
    }
};

// Presses the copy page's stop button while the worker is in the middle of `target`: at the file's
// first chunk the worker waits until the user-interface thread, which can only act when the page
// handles messages during the copy, has pressed the stop.
class StopDuringCopy {
public:
    StopDuringCopy(TFormCopyDir &page, QString target)
        : target_(std::move(target)), fault_([this](FileOp op, const QString &path) {
              if (op == FileOp::WriteChunk && path == target_ && !reached_.exchange(true)) {
                  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                  while (!pressed_ && std::chrono::steady_clock::now() < giveUp)
                      std::this_thread::sleep_for(std::chrono::milliseconds(2));
                  pressedWhileCopying = pressed_.load();
              }
              return false;
          }) {
        QObject::connect(&look_, &QTimer::timeout, [this, &page] {
            if (reached_ && !pressed_) {
                page.findChild<QAbstractButton *>("SpeedButtonExit")->click();
                pressed_ = true;
            }
        });
        look_.start(1);
    }
    std::atomic<bool> pressedWhileCopying{false};

private:
    const QString target_;
    std::atomic<bool> reached_{false};
    std::atomic<bool> pressed_{false};
    QTimer look_;
    ScopedFileFault fault_;
};

} // namespace zanto::test
