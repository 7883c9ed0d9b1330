#pragma once
// Making an installed saver the system's screen saver.
#include <QString>

namespace zanto {

// The system settings file of the Windows folder.
QString SystemIniFile(const QString &winDir);

// Names winDir + "ZANTO.SCR" as "SCRNSAVE.EXE" in section "boot" of winDir + "System.ini", and sets
// "ScreenSaveActive" = "1" under "Control Panel\desktop" in the registry stand-in `registryFile`
// (the key is made when missing; when its folder cannot be made nothing more is written).
// Errors: "Unable to write to <System.ini>"; "Failed to set data for 'ScreenSaveActive'".
void ActivateSaverInWindows(const QString &winDir, const QString &registryFile);

// The saver engine that the system settings of `winDir` name ("SCRNSAVE.EXE" in section "boot" of
// System.ini), as a full path; empty when none is named or what is named is no executable regular
// file. Reads only; never throws.
QString InstalledSaverEngine(const QString &winDir);

} // namespace zanto
