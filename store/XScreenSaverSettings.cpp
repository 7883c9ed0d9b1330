#include "XScreenSaverSettings.h"

#include <QFile>
#include <algorithm>
#include <vector>

namespace zanto {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsControl(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7F;
}

// Characters that neither /bin/sh nor the daemon's settings tool reads as anything but part of a path.
bool IsPlainPathChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':' || c == '@' || c == '%';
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

// A final backslash continues the line on the next one, for comments and values alike, however many
// backslashes end it: the daemon reads the file so.
bool ContinuesLine(const Line &line) {
    return line.text.endsWith('\\');
}

// A continued value whose meaning is not certain: two final backslashes (an escaped backslash, or a
// continuation).
bool ContinuesUncertainly(const Line &line) {
    return line.text.endsWith("\\\\");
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
// neither blank, a comment nor a setting, a line continued past the end or before "\r\n", a NUL byte,
// one of the three settings given twice, under a longer name, continued uncertainly or ended by "\r\n".
std::optional<Layout> ReadLayout(const QByteArray &bytes) {
    if (bytes.contains('\0'))
        return std::nullopt;
    Layout layout;
    layout.lines = SplitLines(bytes);
    const std::vector<Line> &lines = layout.lines;
    for (size_t i = 0; i < lines.size(); ++i) {
        // A line and the lines that it continues onto: one line as the daemon reads it.
        size_t last = i;
        while (ContinuesLine(lines[last])) {
            // Whether a backslash before "\r\n" continues is not certain.
            if (last + 1 == lines.size() || lines[last].end == "\r\n")
                return std::nullopt;
            ++last;
        }
        const QByteArray &text = lines[i].text;
        qsizetype at = 0;
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (at == text.size() || text[at] == '#' || text[at] == '!') {
            i = last;
            continue;
        }
        qsizetype nameEnd = at;
        while (nameEnd < text.size() && IsNameChar(text[nameEnd]))
            ++nameEnd;
        qsizetype colon = nameEnd;
        while (colon < text.size() && IsBlank(text[colon]))
            ++colon;
        if (nameEnd == at || colon == text.size() || text[colon] != ':')
            return std::nullopt;
        Setting setting{i, last, colon + 1};
        while (setting.valueStart < text.size() && IsBlank(text[setting.valueStart]))
            ++setting.valueStart;
        i = last;
        const QByteArray name = text.mid(at, nameEnd - at);
        std::optional<Setting> *slot = name == "programs"   ? &layout.programs
                                       : name == "mode"     ? &layout.mode
                                       : name == "selected" ? &layout.selected
                                                            : nullptr;
        if (slot == nullptr) {
            // "XScreenSaver.mode", "*programs": the daemon may take them for the settings of interest.
            const QByteArray tail = name.mid(std::max(name.lastIndexOf('.'), name.lastIndexOf('*')) + 1);
            if (tail == "programs" || tail == "mode" || tail == "selected")
                return std::nullopt;
            continue;
        }
        if (slot->has_value())
            return std::nullopt;
        // The daemon keeps a carriage return in the value ("one\r" is no mode).
        for (size_t line = setting.first; line <= setting.last; ++line) {
            if ((line < setting.last && ContinuesUncertainly(lines[line])) || lines[line].end == "\r\n")
                return std::nullopt;
        }
        *slot = setting;
    }
    return layout;
}

// The value of a setting's lines first to `until` (excluded), joined and with its escapes read:
// "\n" a line break, "\ooo" an octal byte, a backslash before any other character that character.
QByteArray ValueText(const Layout &layout, const Setting &setting, size_t until) {
    QByteArray raw;
    for (size_t i = setting.first; i < until; ++i) {
        QByteArray text = layout.lines[i].text.mid(i == setting.first ? setting.valueStart : 0);
        if (i < setting.last)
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

// The file, read as the daemon reads it, runs `command` and only it: "mode" is "one" and "selected"
// names an entry that runs the command.
bool RunsCommand(const QByteArray &settings, const QByteArray &command) {
    const std::optional<Layout> layout = ReadLayout(settings);
    if (!layout || !layout->programs || !layout->mode || !layout->selected)
        return false;
    const auto value = [&](const Setting &setting) {
        return TrimmedBlanks(ValueText(*layout, setting, setting.last + 1));
    };
    bool ok = false;
    const int selected = value(*layout->selected).toInt(&ok);
    const QList<QByteArray> entries =
        Entries(ValueText(*layout, *layout->programs, layout->programs->last + 1));
    return value(*layout->mode) == "one" && ok && selected >= 0 && selected < entries.size() &&
           CommandOf(entries[selected]) == WordsOf(command);
}

} // namespace

QByteArray DaemonCommandFor(const QString &enginePath) {
    QByteArray path = QFile::encodeName(enginePath);
    if (path.isEmpty() || std::any_of(path.begin(), path.end(), IsControl))
        return {};
    // A plain path stands as it is: the shell and the settings tool both take it as the program.
    if (path.startsWith('/') && std::all_of(path.begin(), path.end(), IsPlainPathChar))
        return path + " --root";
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

    const QByteArray defaultEnd = "\n";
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
    if (!RunsCommand(result, command))
        return std::nullopt;
    return result;
}

std::optional<QByteArray> FreshSettingsFrom(const QByteArray &defaults) {
    if (defaults.contains('\0'))
        return std::nullopt;
    const std::vector<Line> lines = SplitLines(defaults);
    QByteArray programs;
    for (size_t i = 0; i < lines.size(); ++i) {
        size_t last = i;
        while (ContinuesLine(lines[last]) && last + 1 < lines.size())
            ++last;
        const QByteArray text = TrimmedBlanks(lines[i].text);
        if (text.startsWith("*programs") && TrimmedBlanks(text.mid(9)).startsWith(':')) {
            if (!programs.isEmpty())
                return std::nullopt;
            programs = text.mid(1) + "\n";
            for (size_t line = i + 1; line <= last; ++line)
                programs += lines[line].text + "\n";
        }
        i = last;
    }
    if (programs.isEmpty())
        return std::nullopt;
    // As the settings tool ends the list: the last entry continued onto a blank line.
    programs.chop(1);
    programs += programs.endsWith('\\') ? "\n\n" : "\\\n\n";
    return "# XScreenSaver Preferences File\n"
           "# Written by the ZANTO Wizard from the defaults of xscreensaver.\n\n"
           "mode:\t\trandom\n"
           "selected:\t-1\n\n" +
           programs;
}

} // namespace zanto
