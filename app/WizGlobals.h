#pragma once
// Program-wide state and shared routines of the wizard. Filled once at start-up (WizGlobalsInit),
// before any page exists; afterwards only PictureDir changes. User-interface thread only.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace zanto {

class ProfileFile;

enum FontStyle : unsigned { FontBold = 1, FontItalic = 2, FontUnderline = 4, FontStrikeOut = 8 };
enum class FontPitch { Default, Fixed, Variable };

// A page font, as the appearance settings describe it.
struct FontDescription {
    QString face;
    int charSet = 1;            // the framework's initial state: the default character set
    std::uint32_t color = 0;    // 0x00BBGGRR
    int size = 0;               // points
    int height = 0;             // pixels; negative: character height without internal leading
    FontPitch pitch = FontPitch::Default;
    unsigned style = 0;         // FontStyle bits
    bool operator==(const FontDescription &) const = default;
};

// Program-wide constants.
inline constexpr char16_t FieldSeparator = u'|';
inline constexpr char16_t LineBreakChar = u'\n';
inline constexpr int PanelOffsetX = 62;
inline constexpr int PanelOffsetY = 72;
inline const QString SequenceFileName = QStringLiteral("ZANTO.SEQ");
inline const QString EffectDefault = QStringLiteral("Spin|6|1");

// Program-wide state. Folder texts end with the separator.
extern QString AppDir;
extern QString SaverRoot;
extern QString WinDir;
extern QString PictureDir;
extern bool DebugMode;
extern bool ActualizeOnInstall;
extern FontDescription TitleFont, LabelFont, ButtonFont, DefaultFont;

// The common texts of the catalogue (section "COMMON").
extern QString MsgDel, MsgSure, MsgCopyFile, MsgPrepareFile, MsgSeqChanged, MsgDoSave, MsgNotEnougf,
    MsgCopyAnyHow, MsgReadOnly, MsgDirNotExists, MsgError, MsgInsert, MsgCantCopy, MsgTooBig, MsgCantWrite,
    MsgDone, MsgStopIt, MsgStopped, MsgBadSeqName;

// The program file's full path (set by WizGlobalsInit; the executable's path by default).
QString ProgramFile();
// The program file's path with an extension: ".MSG", ".INI", ".BMP".
QString CatalogPath();
QString AppearancePath();
QString LogoPath();
QString HelpFilePath(); // AppDir + "ZANTO.HLP"

// Start-up: creates the fonts empty, InitPaths, LoadAppearance, LoadCommonMessages.
// `arguments` are the command-line arguments without the program name.
void WizGlobalsInit(const QString &programFile, const QStringList &arguments, int pixelsPerInch);

void InitPaths(const QString &programFile, const QStringList &arguments);
void LoadAppearance(int pixelsPerInch);
void LoadFontSetting(const QString &kind, FontDescription &font, const ProfileFile &settings, int pixelsPerInch);
void LoadCommonMessages();

// The screen's vertical logical resolution, 96 without a screen.
int ScreenPixelsPerInch();

// Single instance: -1 when a "TPropertyInspector" listener exists (no lookup made), 1 when an
// instance of the class runs, 0 when none does.
int FindRunningInstance(const QString &windowClass);
// True when an instance was found and asked to come to the front.
bool ActivateRunningInstance(const QString &windowClass);

// Shared utilities.
QString PipeToLineBreak(const QString &text);
QString TwoDigits(int number);
bool AskYesNo(const QString &caption, const QString &question);
void ShowDone();
void DeleteFilesByMask(const QString &folder, const QString &mask);
// Splits `text` at its first `separator`: returns the trimmed head, leaves the trimmed rest in `text`.
QString SplitFirst(QString &text, char16_t separator);
QString Trimmed(const QString &text); // characters 0 to 32 removed at both ends
QString GetTempDir();
QString CollapseBackslashes(const QString &path);
// Starts a program with its arguments in a working folder; failures are silent.
void RunProgram(const QString &program, const QStringList &arguments, const QString &workingFolder);
// Makes a folder and every missing parent. Throws WizError("Unable to create directory") for an
// empty path; other failures are silent (callers test afterwards).
void ForceDirectories(const QString &path);
// Lets pending window messages be processed.
void ProcessMessages();

} // namespace zanto
