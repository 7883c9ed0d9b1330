#pragma once
// The state of the running wizard: one WizGlobals made by the main block, filled at start-up
// (WizGlobalsInit) before any page exists and handed to the wizard and every page; it does not
// change afterwards. It also carries the services the pages use: the dialogs and the drive table.
// User-interface thread only.
#include "FileFormat.h"
#include "SaverHosts.h"
#include "SystemFolders.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace zanto {

class Dialogs;
class DriveTable;
class ProfileFile;

enum FontStyle : unsigned { FontBold = 1, FontItalic = 2, FontUnderline = 4, FontStrikeOut = 8 };
enum class FontPitch { Default, Fixed, Variable };

// A page font, as the appearance settings describe it.
struct FontDescription {
    QString face;
    int charSet = 1;         // the framework's initial state: the default character set
    std::uint32_t color = 0; // 0x00BBGGRR
    int size = 0;            // points
    int height = 0;          // pixels; negative: character height without internal leading
    FontPitch pitch = FontPitch::Default;
    unsigned style = 0; // FontStyle bits
    bool operator==(const FontDescription &) const = default;
};

inline constexpr char16_t LineBreakChar = u'\n';
inline constexpr int PanelOffsetX = 62;
inline constexpr int PanelOffsetY = 72;

class WizGlobals {
public:
    WizGlobals(Dialogs &dialogService, DriveTable &driveTable) : dialogs(dialogService), drives(driveTable) {}
    WizGlobals(const WizGlobals &) = delete;
    WizGlobals &operator=(const WizGlobals &) = delete;

    // The program file's full path; the catalogue, appearance settings and logo lie beside it.
    QString ProgramFile;
    // Folder texts, each ending with the separator.
    QString AppDir;
    QString SaverRoot;
    QString WinDir;
    QString CatalogFile, HelpFile;
    // The desktop's screen saver hosts, with which an activated install is registered too.
    SaverHostFiles SaverHosts;
    SaverHostPrograms SaverPrograms;
    bool DebugMode = false;
    bool ActualizeOnInstall = false;
    FontDescription TitleFont, LabelFont, ButtonFont, DefaultFont;

    // The common texts of the catalogue (section "COMMON").
    QString MsgDel, MsgSure, MsgCopyFile, MsgPrepareFile, MsgSeqChanged, MsgDoSave, MsgNotEnougf,
        MsgCopyAnyHow, MsgReadOnly, MsgDirNotExists, MsgError, MsgInsert, MsgCantCopy, MsgTooBig,
        MsgCantWrite, MsgDone, MsgStopIt, MsgStopped, MsgBadSeqName, MsgBadSaverName, MsgCantAddPicture,
        MsgBadPictureName, MsgCopyFailed, MsgNotRestored, MsgCantRegister, MsgCantReadPicture,
        MsgPicturesRenamed, MsgNoSaverHost, MsgSaverNameTooLong, MsgInstanceFolder, MsgHostShows,
        MsgHostStarted, MsgHostLeftAlone, MsgHostNeedsPackage, MsgHostMissing, MsgLinkedFolder, MsgSavedIn,
        MsgHelpMissing, MsgCantLoadPicture, MsgIdleStarted;
    // The catalogue's language ("en", "de"; "COMMON" / "Language"), the title of every window and
    // that of the help window.
    QString Language, MsgTitle, MsgHelpTitle;

    Dialogs &dialogs;
    DriveTable &drives;

    // The program file's path with an extension: ".MSG", ".INI", ".BMP".
    // The catalogue and help file chosen at start-up for the user's language (InitPaths).
    QString CatalogPath() const { return CatalogFile; }
    QString AppearancePath() const { return ProgramFile + QStringLiteral(".INI"); }
    QString LogoPath() const { return ProgramFile + QStringLiteral(".BMP"); }
    QString HelpFilePath() const { return HelpFile; }

    // The system-modal yes/no question; true for Yes.
    bool AskYesNo(const QString &caption, const QString &question) const;
    // The same question for something that cannot be undone: No is its default button.
    bool AskDelete(const QString &caption, const QString &question) const;
    // The Done notice, with `more` on a line of its own below it when given.
    void ShowDone(const QString &more = {}) const;
};

// What an activated install tells of the screen saver hosts: a notice (`isError` false) that starts
// with the Done text when a host shows the saver; otherwise the error of the hosts left untouched,
// or the notice that the desktop has no host.
struct SaverHostsNotice {
    QString text;
    bool isError = false;
};
SaverHostsNotice SaverHostsNoticeFor(const WizGlobals &state, const SaverHostOutcomes &outcomes);

// The command-line arguments as the user gave them, without the program name. Read from argv
// before the application object exists: Qt takes its own options (-reverse, -style...) out of it.
QStringList ArgumentsAsGiven(int argc, const char *const *argv);

// Start-up: resets the fonts, InitPaths, LoadAppearance, LoadCommonMessages. `arguments` are the
// command-line arguments as the user gave them, without the program name.
void WizGlobalsInit(WizGlobals &state, const QString &programFile, const QStringList &arguments,
                    int pixelsPerInch);
// The saver root: the program folder when it is the user's own and writable (a per-user install, a
// build), else the program folder of the per-user install, made when missing (the savers of an
// installed package, where savers made with a per-user install are found again).
QString SaverRootFor(const QString &appDir);
void InitPaths(WizGlobals &state, const QString &programFile, const QStringList &arguments);
void LoadAppearance(WizGlobals &state, int pixelsPerInch);
void LoadFontSetting(const QString &kind, FontDescription &font, const ProfileFile &settings,
                     int pixelsPerInch);
void LoadCommonMessages(WizGlobals &state);

// The folder the picture dialog opens in first: the user's pictures folder, else the home folder.
QString UserPicturesFolder();

// The screen's vertical logical resolution, 96 without a screen.
int ScreenPixelsPerInch();

// Single instance: -1 when a "TPropertyInspector" listener exists (no lookup made), 1 when an
// instance of the class runs, 0 when none does.
int FindRunningInstance(const QString &windowClass);

// Shared utilities.
QString PipeToLineBreak(const QString &text);
QString GetTempDir();
QString CollapseBackslashes(const QString &path);
// Starts a program with its arguments in a working folder; failures are silent.
void RunProgram(const QString &program, const QStringList &arguments, const QString &workingFolder);
// Lets pending window messages be processed.
void ProcessMessages();

} // namespace zanto
