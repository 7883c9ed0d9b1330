// The Windows activation written into a temporary Windows folder and registry stand-in.
#include "WindowsActivation.h"

#include "FileSystem.h"
#include "ProfileFile.h"
#include "TestDoubles.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace zanto::test {
namespace {

// Shared by the reads below; the raw ini texts written by the tests spell the same section out by
// hand.
const QString Desktop = QStringLiteral("Control Panel\\desktop");

class ActivationTest : public ::testing::Test {
protected:
    // Only the Windows folder is made. The registry file and its folders stay absent, which gives
    // the first test its missing key and lets the last one put a plain file where the config
    // folder would go.
    ActivationTest() { MakeFolder(winDir); }

    TempFolder work;
    const QString winDir = work / QStringLiteral("Windows/");
    const QString registry = work / QStringLiteral("config/ZANTOWiz/registry.ini");
};

TEST_F(ActivationTest, NamesTheSaverAndMakesTheMissingKeyKeepingOtherEntries) {
    WriteBytes(SystemIniFile(winDir),
               "[boot]\r\nshell=Explorer.exe\r\nSCRNSAVE.EXE=old.scr\r\n[386Enh]\r\nx=1\r\n");

    ActivateSaverInWindows(winDir, registry);

    const ProfileFile systemIni(SystemIniFile(winDir));
    EXPECT_EQ(systemIni.ReadString("boot", "SCRNSAVE.EXE", {}), winDir + "ZANTO.SCR");
    EXPECT_EQ(systemIni.ReadString("boot", "shell", {}), "Explorer.exe");
    EXPECT_EQ(systemIni.ReadString("386Enh", "x", {}), "1");
    EXPECT_EQ(ProfileFile(registry).ReadString(Desktop, "ScreenSaveActive", {}), "1");
}

TEST_F(ActivationTest, ExistingKeyKeepsItsOtherValues) {
    // The value starts as 0, so the 1 read back can only come from the activation.
    WriteBytes(registry, "[Control Panel\\desktop]\r\nScreenSaveActive=0\r\nWallpaper=x.bmp\r\n");
    ActivateSaverInWindows(winDir, registry);
    const ProfileFile key(registry);
    EXPECT_EQ(key.ReadString(Desktop, "ScreenSaveActive", {}), "1");
    EXPECT_EQ(key.ReadString(Desktop, "Wallpaper", {}), "x.bmp");
}

TEST_F(ActivationTest, RefusedWritesCarryTheirTexts) {
    {
        WriteBytes(SystemIniFile(winDir), "[boot]\r\n");
        // The ini is written before the registry, so a read-only ini must stop the activation
        // before the section appears there.
        SetReadOnly(SystemIniFile(winDir), true);
        EXPECT_EQ(ErrorOf([&] { ActivateSaverInWindows(winDir, registry); }),
                  "Unable to write to " + SystemIniFile(winDir));
        EXPECT_FALSE(ProfileFile(registry).SectionExists(Desktop)) << "nothing after the failing step";
        // The second half needs the ini step to succeed, or it would never reach the registry.
        SetReadOnly(SystemIniFile(winDir), false);
    }
    // The key exists already, so what fails is setting its value; a key that cannot be opened
    // raises no error, as the next test shows.
    WriteBytes(registry, "[Control Panel\\desktop]\r\n");
    SetReadOnly(registry, true);
    EXPECT_EQ(ErrorOf([&] { ActivateSaverInWindows(winDir, registry); }),
              "Failed to set data for 'ScreenSaveActive'");
    // The ini change stays although the later step failed: nothing is rolled back.
    EXPECT_EQ(ProfileFile(SystemIniFile(winDir)).ReadString("boot", "SCRNSAVE.EXE", {}),
              winDir + "ZANTO.SCR");
}

TEST_F(ActivationTest, KeyThatCannotBeOpenedWritesNothingMore) {
    // The registry's folder cannot be made: a file stands where the folder would be.
    WriteBytes(work / QStringLiteral("config"), "not a folder");
    // Called without ErrorOf on purpose: an exception here would fail the test, so returning
    // quietly is part of what is expected.
    ActivateSaverInWindows(winDir, registry);
    EXPECT_EQ(ProfileFile(SystemIniFile(winDir)).ReadString("boot", "SCRNSAVE.EXE", {}),
              winDir + "ZANTO.SCR");
    EXPECT_FALSE(QFileInfo::exists(registry));
}

} // namespace
} // namespace zanto::test
