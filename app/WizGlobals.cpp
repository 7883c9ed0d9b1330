/*
 * Fills the program-wide state at start-up and holds the small services that work on it.
 * WizGlobalsInit runs three steps whose order matters: InitPaths settles the file paths, then
 * LoadAppearance and LoadCommonMessages read the settings file and the catalogue found through
 * those paths. The texts loaded last feed the dialogs, ShowDone and the notice about the screen
 * saver hosts. The remaining functions stand alone: arguments, screen resolution, the lookup of a
 * running instance, and path and text helpers.
 */
#include "WizGlobals.h"

#include "Catalogues.h"
#include "Dialogs.h"
#include "FileSystem.h"
#include "Folders.h"
#include "Instance.h"
#include "Process.h"
#include "ProfileFile.h"
#include "SystemFolders.h"
#include "WizError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unistd.h>

namespace zanto {

namespace {

// Ties a catalogue key to the WizGlobals member that receives its text. The pointer to member lets
// one loop in LoadCommonMessages fill them, so a new message needs a member and a row here, but no
// loading code.
struct CommonMessage {
    const char *key;
    QString WizGlobals::*text;
    const char *fallback = "?"; // the text when the catalogue has none
};

// Keys are looked up exactly as spelled here, "NotEnougf" included; a key that differs from the
// catalogue's yields the fallback instead of the text. Rows without a third value show "?" in that
// case.
const CommonMessage CommonMessages[] = {
    {"Del", &WizGlobals::MsgDel},
    {"Sure", &WizGlobals::MsgSure},
    {"CopyFile", &WizGlobals::MsgCopyFile},
    {"PrepareFile", &WizGlobals::MsgPrepareFile},
    {"SeqChanged", &WizGlobals::MsgSeqChanged},
    {"DoSave", &WizGlobals::MsgDoSave},
    {"NotEnougf", &WizGlobals::MsgNotEnougf},
    {"CopyAnyHow", &WizGlobals::MsgCopyAnyHow},
    {"ReadOnly", &WizGlobals::MsgReadOnly},
    {"DirNotExists", &WizGlobals::MsgDirNotExists},
    {"Error", &WizGlobals::MsgError},
    {"Insert", &WizGlobals::MsgInsert},
    {"CantCopy", &WizGlobals::MsgCantCopy},
    {"TooBig", &WizGlobals::MsgTooBig},
    {"CantWrite", &WizGlobals::MsgCantWrite},
    {"Done", &WizGlobals::MsgDone},
    {"StopIt", &WizGlobals::MsgStopIt},
    {"Stopped", &WizGlobals::MsgStopped},
    {"BadSeqName", &WizGlobals::MsgBadSeqName},
    {"BadSaverName", &WizGlobals::MsgBadSaverName},
    {"CantAddPicture", &WizGlobals::MsgCantAddPicture},
    {"BadPictureName", &WizGlobals::MsgBadPictureName},
    {"CopyFailed", &WizGlobals::MsgCopyFailed},
    {"NotRestored", &WizGlobals::MsgNotRestored},
    {"LinkedFolder", &WizGlobals::MsgLinkedFolder},
    {"CantRegister", &WizGlobals::MsgCantRegister},
    {"CantReadPicture", &WizGlobals::MsgCantReadPicture},
    {"PicturesRenamed", &WizGlobals::MsgPicturesRenamed},
    {"NoSaverHost", &WizGlobals::MsgNoSaverHost},
    {"SaverNameTooLong", &WizGlobals::MsgSaverNameTooLong},
    {"InstanceFolder", &WizGlobals::MsgInstanceFolder},
    {"HostShows", &WizGlobals::MsgHostShows},
    {"HostStarted", &WizGlobals::MsgHostStarted},
    {"IdleStarted", &WizGlobals::MsgIdleStarted},
    {"HostLeftAlone", &WizGlobals::MsgHostLeftAlone},
    {"HostNeedsPackage", &WizGlobals::MsgHostNeedsPackage},
    {"HostMissing", &WizGlobals::MsgHostMissing},
    {"SavedIn", &WizGlobals::MsgSavedIn, "The saver is now in the folder %s."},
    {"HelpMissing", &WizGlobals::MsgHelpMissing, "Cannot find the help file \"%s\""},
    {"CantLoadPicture", &WizGlobals::MsgCantLoadPicture, "Cannot load the picture \"%s\": %s"},
};

// The style set a style code names; nothing for codes that keep the previous style.
std::optional<unsigned> StyleOfCode(int code) {
    switch (code) {
    case 1:
        return FontBold;
    case 2:
        return FontItalic;
    case 3:
        return FontBold | FontItalic;
    case 4:
        return FontUnderline;
    case 5:
        return FontStrikeOut;
    default:
        // No value is different from 0: the caller then leaves the font's style bits as they were
        // instead of clearing them.
        return std::nullopt;
    }
}

// Minus (points x pixels per inch / 72), the division truncating toward zero.
int PixelHeight(int points, int pixelsPerInch) {
    // 12 points at 96 pixels per inch give 12 * 96 / 72 = 16, so -16; 10 points give 13.33, cut to
    // -13. The product is formed in 64 bits because a size from the settings file can be any int,
    // and the clamp brings the result back into int range.
    const long long height = -(static_cast<long long>(points) * pixelsPerInch / 72);
    return static_cast<int>(
        std::clamp<long long>(height, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// Both tests must hold: a folder that is writable but owned by another user falls through to the
// per-user folder, as does an own folder without write permission.
QString SaverRootFor(const QString &appDir) {
    // A folder of the user's own: a per-user install or a build. A package's folder belongs to root.
    if (QFileInfo(appDir).ownerId() == ::geteuid() &&
        ::access(QFile::encodeName(appDir).constData(), W_OK) == 0)
        return appDir;
    // A fresh account has none yet; the new saver page makes only the project's own folder.
    const QString root = UserProgramFolder();
    ForceDirectories(root);
    return root;
}

bool WizGlobals::AskYesNo(const QString &caption, const QString &question) const {
    // Any answer other than Yes counts as a refusal.
    return dialogs.ShowBox(YesNoQuestion(caption, question)) == BoxYes;
}

bool WizGlobals::AskDelete(const QString &caption, const QString &question) const {
    BoxRequest request = YesNoQuestion(caption, question);
    // Only the default button differs from AskYesNo, so a box answered with its default deletes
    // nothing.
    request.defaultButton = BoxNo;
    return dialogs.ShowBox(request) == BoxYes;
}

void WizGlobals::ShowDone(const QString &more) const {
    // Pending events are handled before the box opens and again after it closes, so event handlers
    // of the pages can run inside this call.
    ProcessMessages();
    BoxRequest request;
    request.text = more.isEmpty() ? MsgDone : MsgDone + QLatin1Char('\n') + more;
    request.buttons = BoxOk;
    request.icon = BoxIcon::None;
    dialogs.ShowBox(request);
    ProcessMessages();
}

// Sorts each host's outcome into one of three lists, then lets the first non-empty one of shown
// and untouched decide the kind of notice. With xscreensaver showing the saver and
// mate-screensaver not found, the text is the Done line, the line for xscreensaver and the line
// for the missing host, and isError is false.
SaverHostsNotice SaverHostsNoticeFor(const WizGlobals &state, const SaverHostOutcomes &outcomes) {
    const struct {
        const char *name;
        HostOutcome outcome;
    } hosts[] = {{"xscreensaver", outcomes.xscreensaver}, {"mate-screensaver", outcomes.mate}};
    QStringList shown, untouched, missing;
    for (const auto &[name, outcome] : hosts) {
        const QString host = QString::fromLatin1(name);
        switch (outcome) {
        case HostOutcome::Shows:
            shown.append(FillPlaceholders(state.MsgHostShows, {host}));
            break;
        case HostOutcome::Started:
            shown.append(FillPlaceholders(state.MsgHostStarted, {host}));
            break;
        case HostOutcome::LeftUntouched:
            // xscreensaver's file is named: the user may want to look at it.
            untouched.append(host == QLatin1String("xscreensaver")
                                 ? FillPlaceholders(state.MsgCantRegister, {state.SaverHosts.settingsFile})
                                 : FillPlaceholders(state.MsgHostLeftAlone, {host}));
            break;
        case HostOutcome::NeedsPackage:
            untouched.append(FillPlaceholders(state.MsgHostNeedsPackage, {host}));
            break;
        case HostOutcome::NotFound:
            missing.append(FillPlaceholders(state.MsgHostMissing, {host}));
            break;
        }
    }
    // A started idle service counts as success by itself, even if neither host shows the saver.
    if (outcomes.idle == HostOutcome::Started)
        shown.append(state.MsgIdleStarted);
    const QString lineBreak(LineBreakChar);
    // One success is enough for a plain notice; hosts left untouched are still listed, but no
    // longer make it an error.
    if (!shown.isEmpty())
        return {(QStringList{state.MsgDone} + shown + untouched + missing).join(lineBreak), false};
    // Missing hosts are left out here; they are named only beside a success.
    if (!untouched.isEmpty())
        return {untouched.join(lineBreak), true};
    return {state.MsgNoSaverHost, false};
}

QStringList ArgumentsAsGiven(int argc, const char *const *argv) {
    QStringList arguments;
    // Starts at 1 to skip the program name; an argc of 0 or 1 gives an empty list.
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void WizGlobalsInit(WizGlobals &state, const QString &programFile, const QStringList &arguments,
                    int pixelsPerInch) {
    state.TitleFont = state.LabelFont = state.ButtonFont = state.DefaultFont = FontDescription{};
    InitPaths(state, programFile, arguments);
    LoadAppearance(state, pixelsPerInch);
    LoadCommonMessages(state);
}

// The order of the assignments matters: AppDir is cut from ProgramFile, WinDir depends on
// DebugMode, and the saver root, the catalogue choice and the host programs all need AppDir.
void InitPaths(WizGlobals &state, const QString &programFile, const QStringList &arguments) {
    state.ProgramFile = QFileInfo(programFile).absoluteFilePath();
    // Only the first argument counts, and case matters: "debug", or "DEBUG" in second place,
    // leaves the mode off.
    state.DebugMode = !arguments.isEmpty() && arguments.front() == QLatin1String("DEBUG");
    state.AppDir = WithTrailingSeparator(QFileInfo(state.ProgramFile).absolutePath());
    state.WinDir = state.DebugMode ? DebugWindowsFolder() : WindowsFolder();
    state.SaverRoot = SaverRootFor(state.AppDir);
    const CatalogueChoice catalogue = ChooseCatalogue(state.AppDir, UserConfigFolder(), DesktopLanguages());
    state.CatalogFile = catalogue.catalogue;
    state.HelpFile = catalogue.help;
    state.SaverHosts = FindSaverHosts();
    state.SaverPrograms = FindSaverHostPrograms(state.AppDir);
}

void LoadAppearance(WizGlobals &state, int pixelsPerInch) {
    // One working font serves all four kinds in turn, so a style code outside 1 to 5 takes over
    // the style of the kind before it. With Title at 4 and Label at 0, Label is underlined too;
    // for Title itself such a code means no style.
    FontDescription working;
    const ProfileFile settings(state.AppearancePath());
    state.ActualizeOnInstall =
        settings.ReadBool(QStringLiteral("INSTALL"), QStringLiteral("Actualize"), false);
    const struct {
        const char *kind;
        FontDescription *font;
    } kinds[] = {{"Title", &state.TitleFont},
                 {"Label", &state.LabelFont},
                 {"Button", &state.ButtonFont},
                 {"Default", &state.DefaultFont}};
    for (const auto &[kind, font] : kinds) {
        LoadFontSetting(QString::fromLatin1(kind), working, settings, pixelsPerInch);
        *font = working;
    }
}

// Every field except the style is overwritten on each call. Without any settings the font becomes
// Times New Roman, 12 points, bold, since a missing style code reads as 1.
void LoadFontSetting(const QString &kind, FontDescription &font, const ProfileFile &settings,
                     int pixelsPerInch) {
    const QString section = QStringLiteral("FONT");
    font.face =
        settings.ReadString(section, kind + QStringLiteral("Font"), QStringLiteral("Times New Roman"));
    // The character set is one byte; a value outside it is held at the nearest end.
    font.charSet = std::clamp(settings.ReadInteger(section, kind + QStringLiteral("CharSet"), 0), 0, 255);
    font.color =
        static_cast<std::uint32_t>(settings.ReadInteger(section, kind + QStringLiteral("Color"), 0x404080));
    font.size = settings.ReadInteger(section, kind + QStringLiteral("Size"), 12);
    const int styleCode = settings.ReadInteger(section, kind + QStringLiteral("Style"), 1);
    font.pitch = FontPitch::Default;
    // Needs the size read above.
    font.height = PixelHeight(font.size, pixelsPerInch);
    if (const auto style = StyleOfCode(styleCode))
        font.style = *style;
}

void LoadCommonMessages(WizGlobals &state) {
    const ProfileFile catalog(state.CatalogPath());
    const QString common = QStringLiteral("COMMON");
    // The line break replacement applies to the fallback texts as well as to those from the
    // catalogue.
    for (const CommonMessage &message : CommonMessages)
        state.*message.text = PipeToLineBreak(catalog.ReadString(common, QString::fromLatin1(message.key),
                                                                 QString::fromUtf8(message.fallback)));
    state.Language = catalog.ReadString(common, QStringLiteral("Language"), QString()).trimmed();
    state.MsgTitle =
        catalog.ReadString(common, QStringLiteral("Title"), QString::fromLatin1(ApplicationTitle));
    state.MsgHelpTitle = catalog.ReadString(common, QStringLiteral("HelpTitle"),
                                            QString::fromLatin1(ApplicationTitle) + QStringLiteral(" Help"));
    // Comes last because it passes on the titles and the help message loaded above; earlier, the
    // dialogs would get empty texts.
    state.dialogs.SetTexts({state.MsgTitle, state.MsgHelpTitle, state.MsgHelpMissing});
}

QString UserPicturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The reported location may not exist on disk, so it is used only if it is a folder.
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

int ScreenPixelsPerInch() {
    // Screens can be queried only with a GUI application; with a plain QCoreApplication, or none
    // at all, the cast gives null and 96 is used.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr)
        return 96;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return 96;
    const int pixelsPerInch = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    // A resolution that rounds to zero or less would give fonts of no or reversed height, so 96
    // replaces it.
    return pixelsPerInch > 0 ? pixelsPerInch : 96;
}

int FindRunningInstance(const QString &windowClass) {
    // Checked first, so a listening inspector hides a running instance: main then carries on
    // instead of handing over.
    if (InstanceListening(QStringLiteral("TPropertyInspector")))
        return -1;
    return InstanceListening(windowClass) ? 1 : 0;
}

QString PipeToLineBreak(const QString &text) {
    QString result = text;
    result.replace(QChar(FieldSeparator), QChar(LineBreakChar));
    return result;
}

QString GetTempDir() {
    return TemporaryFolder();
}

// Shortens each run of forward slashes to one, so "a//b///c" becomes "a/b/c" and a leading "//"
// becomes "/". The test looks at the result built so far, which is why a run of any length
// collapses; backslashes pass through unchanged.
QString CollapseBackslashes(const QString &path) {
    QString result;
    result.reserve(path.size());
    for (QChar c : path)
        if (c != QLatin1Char('/') || !result.endsWith(QLatin1Char('/')))
            result += c;
    return result;
}

// Returns nothing, so a caller cannot tell from here whether the program started.
void RunProgram(const QString &program, const QStringList &arguments, const QString &workingFolder) {
    StartProgram(program, arguments, workingFolder);
}

void ProcessMessages() {
    // Without an application object this does nothing. Otherwise handlers run before it returns,
    // so callers must expect state they share with those handlers to have changed.
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents();
}

} // namespace zanto
