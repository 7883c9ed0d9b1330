#include "WizGlobals.h"

#include "Dialogs.h"
#include "FileSystem.h"
#include "Instance.h"
#include "Process.h"
#include "ProfileFile.h"
#include "SystemFolders.h"
#include "WizError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace zanto {

QString AppDir;
QString SaverRoot;
QString WinDir;
QString PictureDir;
bool DebugMode = false;
bool ActualizeOnInstall = false;
FontDescription TitleFont, LabelFont, ButtonFont, DefaultFont;

QString MsgDel, MsgSure, MsgCopyFile, MsgPrepareFile, MsgSeqChanged, MsgDoSave, MsgNotEnougf, MsgCopyAnyHow,
    MsgReadOnly, MsgDirNotExists, MsgError, MsgInsert, MsgCantCopy, MsgTooBig, MsgCantWrite, MsgDone,
    MsgStopIt, MsgStopped, MsgBadSeqName;

namespace {

QString ProgramFilePath;

QString DefaultProgramFile() {
    return QCoreApplication::instance() != nullptr ? QCoreApplication::applicationFilePath() : QString();
}

struct CommonMessage {
    const char *key;
    QString *text;
};

const CommonMessage CommonMessages[] = {
    {"Del", &MsgDel},
    {"Sure", &MsgSure},
    {"CopyFile", &MsgCopyFile},
    {"PrepareFile", &MsgPrepareFile},
    {"SeqChanged", &MsgSeqChanged},
    {"DoSave", &MsgDoSave},
    {"NotEnougf", &MsgNotEnougf},
    {"CopyAnyHow", &MsgCopyAnyHow},
    {"ReadOnly", &MsgReadOnly},
    {"DirNotExists", &MsgDirNotExists},
    {"Error", &MsgError},
    {"Insert", &MsgInsert},
    {"CantCopy", &MsgCantCopy},
    {"TooBig", &MsgTooBig},
    {"CantWrite", &MsgCantWrite},
    {"Done", &MsgDone},
    {"StopIt", &MsgStopIt},
    {"Stopped", &MsgStopped},
    {"BadSeqName", &MsgBadSeqName},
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
        return std::nullopt;
    }
}

// Minus (points x pixels per inch / 72), the division truncating toward zero.
int PixelHeight(int points, int pixelsPerInch) {
    const long long height = -(static_cast<long long>(points) * pixelsPerInch / 72);
    return static_cast<int>(
        std::clamp<long long>(height, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The folder part of a path without its trailing separator ("/" for a folder at the root).
QString FolderPart(const QString &path) {
    const qsizetype at = path.lastIndexOf(QLatin1Char('/'));
    if (at < 0)
        return {};
    return at == 0 ? QStringLiteral("/") : path.left(at);
}

} // namespace

QString ProgramFile() {
    return ProgramFilePath.isEmpty() ? DefaultProgramFile() : ProgramFilePath;
}

QString CatalogPath() {
    return ProgramFile() + QStringLiteral(".MSG");
}
QString AppearancePath() {
    return ProgramFile() + QStringLiteral(".INI");
}
QString LogoPath() {
    return ProgramFile() + QStringLiteral(".BMP");
}
QString HelpFilePath() {
    return AppDir + QStringLiteral("ZANTO.HLP");
}

void WizGlobalsInit(const QString &programFile, const QStringList &arguments, int pixelsPerInch) {
    TitleFont = LabelFont = ButtonFont = DefaultFont = FontDescription{};
    InitPaths(programFile, arguments);
    LoadAppearance(pixelsPerInch);
    LoadCommonMessages();
}

void InitPaths(const QString &programFile, const QStringList &arguments) {
    ProgramFilePath =
        programFile.isEmpty() ? DefaultProgramFile() : QFileInfo(programFile).absoluteFilePath();
    DebugMode = !arguments.isEmpty() && arguments.front() == QLatin1String("DEBUG");
    AppDir = WithTrailingSeparator(QFileInfo(ProgramFilePath).absolutePath());
    WinDir = DebugMode ? DebugWindowsFolder() : WindowsFolder();
    SaverRoot = AppDir;
}

void LoadAppearance(int pixelsPerInch) {
    FontDescription working;
    const ProfileFile settings(AppearancePath());
    ActualizeOnInstall = settings.ReadBool(QStringLiteral("INSTALL"), QStringLiteral("Actualize"), false);
    const struct {
        const char *kind;
        FontDescription *font;
    } kinds[] = {
        {"Title", &TitleFont}, {"Label", &LabelFont}, {"Button", &ButtonFont}, {"Default", &DefaultFont}};
    for (const auto &[kind, font] : kinds) {
        LoadFontSetting(QString::fromLatin1(kind), working, settings, pixelsPerInch);
        *font = working;
    }
}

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
    font.height = PixelHeight(font.size, pixelsPerInch);
    if (const auto style = StyleOfCode(styleCode))
        font.style = *style;
}

void LoadCommonMessages() {
    const ProfileFile catalog(CatalogPath());
    for (const CommonMessage &message : CommonMessages)
        *message.text = PipeToLineBreak(catalog.ReadString(
            QStringLiteral("COMMON"), QString::fromLatin1(message.key), QStringLiteral("?")));
}

int ScreenPixelsPerInch() {
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr)
        return 96;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return 96;
    const int pixelsPerInch = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    return pixelsPerInch > 0 ? pixelsPerInch : 96;
}

int FindRunningInstance(const QString &windowClass) {
    if (InstanceListening(QStringLiteral("TPropertyInspector")))
        return -1;
    return InstanceListening(windowClass) ? 1 : 0;
}

bool ActivateRunningInstance(const QString &windowClass) {
    if (FindRunningInstance(windowClass) <= 0)
        return false;
    return SendActivate(windowClass);
}

QString PipeToLineBreak(const QString &text) {
    QString result = text;
    result.replace(QChar(FieldSeparator), QChar(LineBreakChar));
    return result;
}

QString TwoDigits(int number) {
    QString text = QString::number(number);
    if (text.size() < 2)
        text.prepend(QLatin1Char('0'));
    return text;
}

bool AskYesNo(const QString &caption, const QString &question) {
    BoxRequest request;
    request.caption = caption;
    request.text = question;
    request.buttons = BoxYes | BoxNo;
    request.icon = BoxIcon::Question;
    request.systemModal = true;
    return CurrentDialogs().ShowBox(request) == BoxYes;
}

void ShowDone() {
    ProcessMessages();
    BoxRequest request;
    request.text = MsgDone;
    request.buttons = BoxOk;
    request.icon = BoxIcon::None;
    CurrentDialogs().ShowBox(request);
    ProcessMessages();
}

void DeleteFilesByMask(const QString &folder, const QString &mask) {
    // The separator is made sure of, so a folder given without one never reaches its neighbours.
    const QString base = WithTrailingSeparator(folder);
    for (const FoundEntry &entry : FindFiles(base, mask, FileAttrAnyFile)) {
        DeleteFile(base + entry.name);
        ProcessMessages();
    }
}

QString SplitFirst(QString &text, char16_t separator) {
    const qsizetype at = text.indexOf(QChar(separator));
    if (at < 0) {
        const QString head = Trimmed(text);
        text.clear();
        return head;
    }
    const QString head = Trimmed(text.left(at));
    text = Trimmed(text.mid(at + 1));
    return head;
}

QString Trimmed(const QString &text) {
    auto isBlank = [](QChar c) { return c.unicode() <= 32; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString GetTempDir() {
    return TemporaryFolder();
}

QString CollapseBackslashes(const QString &path) {
    QString result;
    result.reserve(path.size());
    for (QChar c : path)
        if (c != QLatin1Char('/') || !result.endsWith(QLatin1Char('/')))
            result += c;
    return result;
}

void RunProgram(const QString &program, const QStringList &arguments, const QString &workingFolder) {
    StartProgram(program, arguments, workingFolder);
}

void ForceDirectories(const QString &path) {
    if (path.isEmpty())
        throw WizError(QStringLiteral("Unable to create directory"));
    QString folder = path;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (folder.size() < 3 || DirectoryExists(folder))
        return;
    const QString parent = FolderPart(folder);
    if (parent == folder)
        return;
    // A relative path has nothing above its first name to make.
    if (!parent.isEmpty())
        ForceDirectories(parent);
    CreateFolder(folder);
}

void ProcessMessages() {
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents();
}

} // namespace zanto
