#include "XScreenSaverSettings.h"

#include "FileSystem.h"
#include "ReadOnlyFile.h"
#include "WizError.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace zanto {

namespace {

// A real settings file holds about 10 KB; far more is no settings file.
constexpr qint64 SettingsFileLimit = qint64(1) << 20;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsControl(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7F;
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '*' || c == '?';
}

QByteArray TrimmedBlanks(const QByteArray &text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (IsBlank(text[from]) || text[from] == '\r'))
        ++from;
    while (to > from && (IsBlank(text[to - 1]) || text[to - 1] == '\r'))
        --to;
    return text.mid(from, to - from);
}

// One line of the file: its text and its line end ("\n", "\r\n", or none at the end of the file).
struct Line {
    QByteArray text;
    QByteArray end;
};

std::vector<Line> SplitLines(const QByteArray &bytes) {
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0) {
            lines.push_back({bytes.mid(start), {}});
            break;
        }
        qsizetype textEnd = newline;
        if (textEnd > start && bytes[textEnd - 1] == '\r')
            --textEnd;
        lines.push_back({bytes.mid(start, textEnd - start), bytes.mid(textEnd, newline + 1 - textEnd)});
        start = newline + 1;
    }
    return lines;
}

// A final backslash that is not itself escaped continues the value on the next line.
bool ContinuesValue(const QByteArray &text) {
    qsizetype backslashes = 0;
    for (qsizetype i = text.size(); i > 0 && text[i - 1] == '\\'; --i)
        ++backslashes;
    return backslashes % 2 == 1;
}

// A "name: value" setting over the lines first to last; its value starts at valueStart of the first.
struct Setting {
    size_t first = 0;
    size_t last = 0;
    qsizetype valueStart = 0;
};

struct Layout {
    std::vector<Line> lines;
    std::optional<Setting> programs, mode, selected;
};

// The lines of the file and where the three settings of interest lie; nullopt for a line that is
// neither blank, a comment nor a setting, a value continued past the end, a NUL byte, or one of the
// three settings given twice.
std::optional<Layout> ReadLayout(const QByteArray &bytes) {
    if (bytes.contains('\0'))
        return std::nullopt;
    Layout layout;
    layout.lines = SplitLines(bytes);
    const std::vector<Line> &lines = layout.lines;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QByteArray &text = lines[i].text;
        qsizetype at = 0;
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (at == text.size() || text[at] == '#' || text[at] == '!')
            continue;
        qsizetype nameEnd = at;
        while (nameEnd < text.size() && IsNameChar(text[nameEnd]))
            ++nameEnd;
        qsizetype colon = nameEnd;
        while (colon < text.size() && IsBlank(text[colon]))
            ++colon;
        if (nameEnd == at || colon == text.size() || text[colon] != ':')
            return std::nullopt;
        Setting setting{i, i, colon + 1};
        while (setting.valueStart < text.size() && IsBlank(text[setting.valueStart]))
            ++setting.valueStart;
        while (ContinuesValue(lines[setting.last].text)) {
            if (setting.last + 1 == lines.size())
                return std::nullopt;
            ++setting.last;
        }
        i = setting.last;
        const QByteArray name = text.mid(at, nameEnd - at);
        std::optional<Setting> *slot = name == "programs"   ? &layout.programs
                                       : name == "mode"     ? &layout.mode
                                       : name == "selected" ? &layout.selected
                                                            : nullptr;
        if (slot != nullptr) {
            if (slot->has_value())
                return std::nullopt;
            *slot = setting;
        }
    }
    return layout;
}

// The value of a setting's lines first to `until` (excluded), joined and with its escapes read:
// "\n" a line break, "\ooo" an octal byte, a backslash before any other character that character.
QByteArray ValueText(const Layout &layout, const Setting &setting, size_t until) {
    QByteArray raw;
    for (size_t i = setting.first; i < until; ++i) {
        QByteArray text = layout.lines[i].text.mid(i == setting.first ? setting.valueStart : 0);
        if (ContinuesValue(text))
            text.chop(1);
        raw += text;
    }
    QByteArray value;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            value += raw[i];
            continue;
        }
        const char next = raw[++i];
        const auto octal = [&](qsizetype at) { return at < raw.size() && raw[at] >= '0' && raw[at] <= '7'; };
        if (next == 'n') {
            value += '\n';
        } else if (octal(i) && octal(i + 1) && octal(i + 2)) {
            value += char(((raw[i] - '0') << 6) | ((raw[i + 1] - '0') << 3) | (raw[i + 2] - '0'));
            i += 2;
        } else {
            value += next;
        }
    }
    return value;
}

// The entries of a programs value: its lines that hold more than blanks.
QList<QByteArray> Entries(const QByteArray &value) {
    QList<QByteArray> entries;
    for (const QByteArray &line : value.split('\n')) {
        const QByteArray entry = TrimmedBlanks(line);
        if (!entry.isEmpty())
            entries.append(entry);
    }
    return entries;
}

// A command with each run of blanks between its words made one space; blanks inside quotes are part of
// a word and stay as they are.
QByteArray WordsOf(const QByteArray &command) {
    QByteArray words;
    char quote = 0;
    bool blank = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (quote == 0 && IsBlank(c)) {
            blank = !words.isEmpty();
            continue;
        }
        if (blank)
            words += ' ';
        blank = false;
        words += c;
        if (c == '\\' && quote != '\'' && i + 1 < command.size()) {
            words += command[++i]; // an escaped character, blank or quote, is part of the word
        } else if (quote == 0 && (c == '\'' || c == '"')) {
            quote = c;
        } else if (c == quote) {
            quote = 0;
        }
    }
    return words;
}

// The command of an entry without its disabling dash, its visual and its label, as its words.
QByteArray CommandOf(QByteArray entry) {
    const auto skipBlanks = [&entry] { entry = TrimmedBlanks(entry); };
    if (entry.startsWith('-'))
        entry.remove(0, 1);
    skipBlanks();
    qsizetype word = 0;
    while (word < entry.size() && IsNameChar(entry[word]) && entry[word] != '.' && entry[word] != '*' &&
           entry[word] != '?')
        ++word;
    qsizetype colon = word;
    while (colon < entry.size() && IsBlank(entry[colon]))
        ++colon;
    if (word > 0 && colon < entry.size() && entry[colon] == ':')
        entry.remove(0, colon + 1);
    skipBlanks();
    if (entry.startsWith('"')) {
        const qsizetype close = entry.indexOf('"', 1);
        if (close > 0)
            entry.remove(0, close + 1);
    }
    return WordsOf(entry);
}

// Text after the last line break holds more than blanks: an entry that is not ended yet.
bool EndsInsideEntry(const QByteArray &value) {
    return !TrimmedBlanks(value.mid(value.lastIndexOf('\n') + 1)).isEmpty();
}

// The saver's entry as the file writes it, without the line's ending marks.
QByteArray EntryText(const QByteArray &command) {
    QByteArray escaped = command;
    escaped.replace("\\", "\\\\");
    return QByteArray("  \"") + DaemonEntryLabel + "\"\t" + escaped + "\t";
}

} // namespace

QByteArray DaemonCommandFor(const QString &enginePath) {
    QByteArray path = QFile::encodeName(enginePath);
    for (const char c : path) {
        if (IsControl(c))
            return {};
    }
    // Inside single quotes the shell takes every character as it is; a quote closes, is given in double
    // quotes and opens again.
    path.replace("'", "'\"'\"'");
    return "'" + path + "' --root";
}

std::optional<QByteArray> WithSaverSelected(const QByteArray &settings, const QByteArray &command) {
    if (command.isEmpty() || std::any_of(command.begin(), command.end(), IsControl))
        return std::nullopt;
    const std::optional<Layout> read = ReadLayout(settings);
    if (!read)
        return std::nullopt;
    const Layout &layout = *read;
    const std::vector<Line> &lines = layout.lines;

    QByteArray defaultEnd = "\n";
    for (const Line &line : lines) {
        if (!line.end.isEmpty()) {
            defaultEnd = line.end;
            break;
        }
    }
    // The new file: each old line kept, replaced or dropped, with lines put before some and after all.
    std::vector<std::optional<QByteArray>> replaced(lines.size());
    std::vector<QByteArray> before(lines.size());
    QByteArray appended;

    qsizetype index = -1;
    if (layout.programs) {
        const Setting &programs = *layout.programs;
        const QByteArray wanted = WordsOf(command);
        const QList<QByteArray> entries = Entries(ValueText(layout, programs, programs.last + 1));
        for (qsizetype i = 0; i < entries.size() && index < 0; ++i) {
            if (CommandOf(entries[i]) == wanted)
                index = i;
        }
        if (index < 0 && programs.last > programs.first) {
            // Added as the list's last entry, before the line that ends the value.
            const QByteArray value = ValueText(layout, programs, programs.last);
            index = Entries(value).size();
            before[programs.last] = (EndsInsideEntry(value) ? "\\n" : "") + EntryText(command) + "\\n\\" +
                                    lines[programs.last - 1].end;
        } else if (index < 0) {
            // The whole list on one line: that line goes on to the entry's line, which ends the value.
            const Line &line = lines[programs.first];
            const QByteArray value = ValueText(layout, programs, programs.first + 1);
            index = Entries(value).size();
            const QByteArray end = line.end.isEmpty() ? defaultEnd : line.end;
            replaced[programs.first] = line.text + (EndsInsideEntry(value) ? "\\n\\" : "\\") + end +
                                       EntryText(command) + "\\n" + line.end;
        }
    } else {
        index = 0;
        appended += "programs:\t\\" + defaultEnd + EntryText(command) + "\\n\\" + defaultEnd + defaultEnd;
    }

    // A one-line setting gets its value; a missing one is added at the end.
    const auto setValue = [&](const std::optional<Setting> &setting, const char *nameAndTabs,
                              const QByteArray &value) {
        if (!setting) {
            appended += nameAndTabs + value + defaultEnd;
            return;
        }
        if (TrimmedBlanks(ValueText(layout, *setting, setting->last + 1)) == value)
            return;
        replaced[setting->first] =
            lines[setting->first].text.left(setting->valueStart) + value + lines[setting->last].end;
        for (size_t i = setting->first + 1; i <= setting->last; ++i)
            replaced[i] = QByteArray();
    };
    setValue(layout.mode, "mode:\t\t", "one");
    setValue(layout.selected, "selected:\t", QByteArray::number(index));

    QByteArray result;
    for (size_t i = 0; i < lines.size(); ++i) {
        result += before[i];
        result += replaced[i] ? *replaced[i] : lines[i].text + lines[i].end;
    }
    if (!appended.isEmpty()) {
        if (!result.isEmpty() && !result.endsWith('\n'))
            result += defaultEnd;
        result += appended;
    }
    return result;
}

DaemonRegistration RegisterWithSaverDaemon(const QString &settingsFile, const QString &enginePath) {
    const QFileInfo info(settingsFile);
    if (!info.exists() && !info.isSymLink())
        return DaemonRegistration::NoSettingsFile;
    const QByteArray command = DaemonCommandFor(enginePath);
    // A link is followed, so a settings file kept elsewhere stays where it is.
    const QString file = info.isSymLink() ? info.canonicalFilePath() : settingsFile;
    if (command.isEmpty() || file.isEmpty())
        return DaemonRegistration::NotRegistered;
    const std::optional<QByteArray> old = ReadRegularFile(file, SettingsFileLimit);
    if (!old)
        return DaemonRegistration::NotRegistered;
    const std::optional<QByteArray> updated = WithSaverSelected(*old, command);
    if (!updated)
        return DaemonRegistration::NotRegistered;
    if (*updated != *old && !WriteFileAtomically(file, *updated))
        throw WizError(UnableToWriteText(settingsFile));
    return DaemonRegistration::Registered;
}

} // namespace zanto
