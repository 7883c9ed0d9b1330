/*
 * Turns the command line into one EngineOptions value: the first argument picks a family of
 * switches, and that family's parser goes through the rest. Each parser stops at the first problem
 * and returns a fresh Unknown or BadValue result with its message, so no half-read settings leak
 * out beside an error. Window ids from the command line and from the daemon go through the same
 * check, ParseWindowId.
 */
#include "EngineOptions.h"

#include <QRegularExpression>

#include <optional>

namespace zanto {

namespace {

constexpr int MaxFrames = 1'000'000;
constexpr int MaxSide = 16384;

EngineOptions Unknown(const QString &argument) {
    EngineOptions options;
    options.mode = EngineOptions::Mode::Unknown;
    options.message = QStringLiteral("ZANTO.SCR: unknown switch \"%1\", nothing to do").arg(argument);
    return options;
}

EngineOptions BadValue(const QString &name, const QString &value) {
    EngineOptions options;
    options.mode = EngineOptions::Mode::BadValue;
    options.message = QStringLiteral("ZANTO.SCR: bad value \"%1\" for %2").arg(value, name);
    return options;
}

// Writes `size` only on success. Five digits at most keep toInt from overflowing, and the range
// check does the rest: "1920x1080" passes, while "99999x10" fits the pattern but exceeds MaxSide.
bool ParseSize(const QString &text, QSize &size) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const int w = match.captured(1).toInt();
    const int h = match.captured(2).toInt();
    if (w < 1 || h < 1 || w > MaxSide || h > MaxSide)
        return false;
    size = QSize(w, h);
    return true;
}

bool IsSequenceOption(const QString &name) {
    return name == QLatin1String("--sequence") || name == QLatin1String("--first");
}

// "--sequence NAME" or "--first N" into `only`; false for a bad value.
bool ParseSequenceOption(const QString &name, const QString &value, SequenceChoice &only) {
    if (name == QLatin1String("--sequence")) {
        only.name = value;
        // A name of blanks alone is refused; an accepted name is stored as given, with any blanks
        // around it.
        return !value.trimmed().isEmpty();
    }
    bool ok = false;
    only.first = value.toInt(&ok);
    return ok && only.first >= 1;
}

// The options that follow "-s": the sequence a preview shows, each option once.
EngineOptions ParseSaverPreview(const QStringList &arguments) {
    EngineOptions options;
    // Index 0 holds the switch itself, so option names stand at odd indexes, each with its value
    // right after it.
    for (qsizetype i = 1; i < arguments.size(); i += 2) {
        const QString &name = arguments[i];
        if (!IsSequenceOption(name))
            return Unknown(name);
        if (i + 1 >= arguments.size() || !ParseSequenceOption(name, arguments[i + 1], options.only))
            return BadValue(name, i + 1 < arguments.size() ? arguments[i + 1] : QString());
    }
    // Once an option follows the switch, a sequence name is required: "-s --first 3" is answered
    // as a missing --sequence, while a plain "-s" passes.
    if (options.only.name.isEmpty() && arguments.size() > 1)
        return BadValue(QStringLiteral("--sequence"), QString());
    return options;
}

bool IsRenderOption(const QString &name) {
    static const QStringList names{QStringLiteral("--render"), QStringLiteral("--frames"),
                                   QStringLiteral("--size"), QStringLiteral("--fps"),
                                   QStringLiteral("--seed")};
    return names.contains(name);
}

// Reads name and value pairs from index 0, as there is no leading mode switch: "--size 800x600
// --render out" works as well as the other order. Options left out keep the defaults of
// RenderOptions, and a repeated one overwrites the earlier value.
EngineOptions ParseRender(const QStringList &arguments) {
    EngineOptions options;
    options.mode = EngineOptions::Mode::Render;
    RenderOptions &render = options.render;
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        const QString &name = arguments[i];
        if (!IsRenderOption(name) && !IsSequenceOption(name))
            return Unknown(name);
        if (i + 1 >= arguments.size())
            return BadValue(name, QString());
        const QString &value = arguments[i + 1];
        bool ok = false;
        if (IsSequenceOption(name)) {
            ok = ParseSequenceOption(name, value, options.only);
        } else if (name == QLatin1String("--render")) {
            render.folder = value;
            ok = !value.isEmpty();
        } else if (name == QLatin1String("--frames")) {
            render.frames = value.toInt(&ok);
            ok = ok && render.frames >= 1 && render.frames <= MaxFrames;
        } else if (name == QLatin1String("--size")) {
            ok = ParseSize(value, render.size);
        } else if (name == QLatin1String("--fps")) {
            render.fps = value.toDouble(&ok);
            // Written as what must hold, so a NaN is refused too, because its comparisons are
            // false.
            ok = ok && render.fps >= 1.0 && render.fps <= 1000.0;
        } else {
            // Only --seed can get here, as the check at the top of the loop lets no other name
            // through. The full unsigned 64-bit range is accepted, zero included.
            render.seed = value.toULongLong(&ok);
        }
        if (!ok)
            return BadValue(name, value);
    }
    if (render.folder.isEmpty())
        return BadValue(QStringLiteral("--render"), QString());
    // A start position means nothing without a sequence to count in, so "--first 3" alone is
    // refused; "--first 1" alone passes.
    if (options.only.name.isEmpty() && options.only.first != 1)
        return BadValue(QStringLiteral("--sequence"), QString());
    return options;
}

EngineOptions InWindow(quint32 id) {
    EngineOptions options;
    options.mode = EngineOptions::Mode::Window;
    options.window.id = id;
    return options;
}

bool IsRootSwitch(const QString &name) {
    return name == QLatin1String("--root") || name == QLatin1String("-root");
}

bool IsWindowIdSwitch(const QString &name) {
    return name == QLatin1String("--window-id") || name == QLatin1String("-window-id");
}

// Switches an X screen saver host may add for its own savers; they change nothing here.
bool IsHostSwitch(const QString &name) {
    static const QStringList names{QStringLiteral("-fps"),     QStringLiteral("--fps"),
                                   QStringLiteral("-no-fps"),  QStringLiteral("--no-fps"),
                                   QStringLiteral("-install"), QStringLiteral("--install")};
    return names.contains(name);
}

// These switches bring a value that must be stepped over, or ParseHostWindow would take it for a
// switch and refuse it.
bool IsHostSwitchWithValue(const QString &name) {
    return name == QLatin1String("-visual") || name == QLatin1String("--visual");
}

// "/p ID": the switch and exactly one id after it.
EngineOptions ParsePreviewWindow(const QStringList &arguments) {
    if (arguments.size() < 2)
        return BadValue(arguments.first(), QString());
    if (arguments.size() > 2)
        return Unknown(arguments[2]);
    quint32 id = 0;
    if (!ParseWindowId(arguments[1], id))
        return BadValue(arguments.first(), arguments[1]);
    return InWindow(id);
}

// "--root" and "--window-id ID" in any order, with the host's own switches: the given window wins,
// then the daemon's window, then the root window. The host's switches alone name no window.
EngineOptions ParseHostWindow(const QStringList &arguments, const QString &daemonWindow) {
    // Stays empty until a valid id is read, which keeps "no id given" apart from any number.
    std::optional<quint32> given;
    bool root = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &name = arguments[i];
        root = root || IsRootSwitch(name);
        if (IsRootSwitch(name) || IsHostSwitch(name))
            continue;
        if (!IsWindowIdSwitch(name) && !IsHostSwitchWithValue(name))
            return Unknown(name);
        if (i + 1 == arguments.size())
            return BadValue(name, QString());
        // Moves the index on to the value, so the loop's own step then reaches the next switch.
        // With "-visual default --window-id 0x1a" the word "default" is passed over and the id
        // becomes 26.
        const QString &value = arguments[++i];
        if (IsHostSwitchWithValue(name))
            continue;
        quint32 id = 0;
        if (!ParseWindowId(value, id))
            return BadValue(name, value);
        // No return here: the remaining arguments are still checked, and a later id replaces this
        // one.
        given = id;
    }
    if (given)
        return InWindow(*given);
    if (!root)
        return Unknown(arguments.first());
    if (daemonWindow.isEmpty())
        return InWindow(WindowTarget::RootWindow);
    quint32 id = 0;
    // A daemon value that cannot be read is an error; it does not fall back to the root window. It
    // is looked at only when a root switch came without an explicit id.
    if (!ParseWindowId(daemonWindow, id))
        return BadValue(QString::fromLatin1(DaemonWindowVariable), daemonWindow);
    return InWindow(id);
}

} // namespace

bool ParseWindowId(const QString &text, quint32 &id) {
    // Leading zeros do not count towards the digits.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:0[xX]0*([0-9a-fA-F]{1,8})|0*([0-9]{1,10}))$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    // Just one of the two groups takes part in a match: "0x1F" fills the first and "0031" the
    // second, and both give 31.
    const qulonglong value = match.hasCaptured(1) ? match.captured(1).toULongLong(&ok, 16)
                                                  : match.captured(2).toULongLong(&ok, 10);
    // Ten decimal digits fit 64 bits but can pass 32, so 4294967295 is the largest id accepted and
    // 4294967296 is refused. Zero matches the pattern and is turned away here.
    if (!ok || value == 0 || value > 0xFFFFFFFFull)
        return false;
    id = quint32(value);
    return true;
}

EngineOptions ParseEngineOptions(const QStringList &arguments, const QString &daemonWindow) {
    if (arguments.isEmpty())
        return {};
    const QString &name = arguments.first();
    // Only the one-letter switches ignore case; the longer ones are compared as typed, so "-S" is
    // known and "--ROOT" is not.
    const QString lower = name.toLower();
    if (lower == QLatin1String("-s") || lower == QLatin1String("/s"))
        return ParseSaverPreview(arguments);
    if (lower == QLatin1String("-p") || lower == QLatin1String("/p"))
        return ParsePreviewWindow(arguments);
    // "--fps" is in both the host's list and the render list. This test comes first, so a leading
    // "--fps" counts as the host's switch.
    if (IsRootSwitch(name) || IsWindowIdSwitch(name) || IsHostSwitch(name) || IsHostSwitchWithValue(name))
        return ParseHostWindow(arguments, daemonWindow);
    if (IsRenderOption(name))
        return ParseRender(arguments);
    return Unknown(name);
}

} // namespace zanto
