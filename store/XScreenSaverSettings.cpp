#include "XScreenSaverSettings.h"

#include <QFile>
#include <algorithm>
#include <map>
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

// What the daemon trims from both ends of a value.
bool IsValueSpace(char c) {
    return IsBlank(c) || c == '\r' || c == '\n';
}

// What the daemon drops at the end of an entry.
bool IsEntrySpace(char c) {
    return IsBlank(c) || c == '\r';
}

// Characters that neither /bin/sh nor the daemon's settings tool reads as anything but part of a path.
bool IsPlainPathChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':' || c == '@' || c == '%';
}

QByteArray Trimmed(const QByteArray &text, bool (*trims)(char)) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && trims(text[from]))
        ++from;
    while (to > from && trims(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

qsizetype SkipBlanks(const QByteArray &text, qsizetype at) {
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

// One line of the file up to its line feed; a carriage return before it is part of the text.
struct Line {
    QByteArray text;
    bool ended = false; // a line feed follows
};

std::vector<Line> SplitLines(const QByteArray &bytes) {
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0) {
            lines.push_back({bytes.mid(start), false});
            break;
        }
        lines.push_back({bytes.mid(start, newline - start), true});
        start = newline + 1;
    }
    return lines;
}

QByteArray Written(const Line &line) {
    return line.ended ? line.text + '\n' : line.text;
}

// A value's escapes read: "\n" a line break, "\t" a tab, "\r" a carriage return, a backslash before any
// other character that character.
QByteArray Unescaped(const QByteArray &raw) {
    QByteArray value;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            value += raw[i];
            continue;
        }
        const char next = raw[++i];
        value += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    }
    return value;
}

// The settings by which the daemon chooses what it shows.
bool IsChosen(const QByteArray &key) {
    return key == "programs" || key == "mode" || key == "selected";
}

// A name the daemon might take for one of the three settings it chooses by, though not written as one:
// with backslashes, control characters or blanks about it.
bool ResemblesChosen(const QByteArray &name) {
    QByteArray bare = name;
    bare.replace("\\", "");
    return IsChosen(Trimmed(bare, [](char c) { return c == ' ' || IsControl(c); }).toLower());
}

// A setting of the file: its lines first to last, where its value starts in the first line (for the
// three settings of interest) and the value as the daemon reads it.
struct Setting {
    size_t first = 0;
    size_t last = 0;
    qsizetype valueStart = -1;
    QByteArray value;
};

struct Layout {
    std::vector<Line> lines;
    std::map<QByteArray, Setting> settings; // by name in lower case, the last of each name
    const Setting *Find(const char *name) const {
        const auto found = settings.find(name);
        return found == settings.end() ? nullptr : &found->second;
    }
};

// The lines of the file and its settings; nullopt for a NUL byte, a line continued past the end, a
// name the daemon might take for a setting of interest, or such a setting whose colon is not on its
// first line.
std::optional<Layout> ReadLayout(const QByteArray &bytes) {
    if (bytes.contains('\0'))
        return std::nullopt;
    Layout layout;
    layout.lines = SplitLines(bytes);
    const std::vector<Line> &lines = layout.lines;
    for (size_t i = 0; i < lines.size(); ++i) {
        QByteArray text = lines[i].text;
        size_t last = i;
        while (text.endsWith('\\')) {
            if (last + 1 == lines.size())
                return std::nullopt;
            text.chop(1);
            text += lines[++last].text;
        }
        qsizetype at = 0;
        while (at < text.size() && (IsBlank(text[at]) || text[at] == '\r'))
            ++at;
        const qsizetype colon = text.indexOf(':', at);
        const size_t first = i;
        i = last;
        if (colon < 0)
            continue;
        const QByteArray name = text.mid(at, colon - at);
        const QByteArray key = name.toLower();
        const bool chosen = IsChosen(key);
        // The daemon passes over "mode : one"; what it makes of any other such name is not certain.
        if (!chosen && ResemblesChosen(name) && !IsChosen(Trimmed(name, IsBlank).toLower()))
            return std::nullopt;
        Setting setting{first, last, -1, Trimmed(Unescaped(text.mid(colon + 1)), IsValueSpace)};
        if (chosen) {
            if (colon >= lines[first].text.size() - (last > first ? 1 : 0))
                return std::nullopt;
            setting.valueStart = SkipBlanks(lines[first].text, colon + 1);
        }
        layout.settings[key] = setting;
    }
    return layout;
}

// The part of a setting's value on its lines `from` to `until` (excluded), joined as the daemon joins
// them, escapes read, nothing trimmed. It places the new entry; an escape that a doubled backslash
// carries over into the part's first line is read as it stands there, so the file written with it is
// read back whole.
QByteArray ValuePart(const Layout &layout, const Setting &setting, size_t from, size_t until) {
    QByteArray raw;
    for (size_t i = from; i < until; ++i) {
        QByteArray text = layout.lines[i].text.mid(i == setting.first ? setting.valueStart : 0);
        if (i < setting.last)
            text.chop(1);
        raw += text;
    }
    return Unescaped(raw);
}

// The entries of a programs value: its lines that hold more than blanks, without the blanks and
// carriage returns about them.
QList<QByteArray> Entries(const QByteArray &value) {
    QList<QByteArray> entries;
    for (const QByteArray &line : value.split('\n')) {
        const qsizetype start = SkipBlanks(line, 0);
        if (start < line.size())
            entries.append(Trimmed(line.mid(start), IsEntrySpace));
    }
    return entries;
}

// A command as the daemon starts it: each run of blanks between its words made one space up to its
// first quote, single or double; from there on it stays as it is. `command` is trimmed and holds no
// control character but tabs.
QByteArray DaemonWords(const QByteArray &command) {
    const qsizetype quote =
        std::find_if(command.begin(), command.end(), [](char c) { return c == '\'' || c == '"'; }) -
        command.begin();
    const QByteArray words = command.left(quote).simplified();
    const bool gap = !words.isEmpty() && quote < command.size() && IsBlank(command[quote - 1]);
    return words + (gap ? " " : "") + command.mid(quote);
}

// A command as /bin/sh splits it: each run of blanks between its words made one space; blanks inside
// quotes or after a backslash are part of a word and stay as they are.
QByteArray ShellWords(const QByteArray &command) {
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
            words += command[++i];
        } else if (quote == 0 && (c == '\'' || c == '"')) {
            quote = c;
        } else if (c == quote) {
            quote = 0;
        }
    }
    return words;
}

// The command the daemon starts for an entry: without its disabling dash, its visual (the first word
// up to a colon) and its label; an unclosed label takes the whole entry. nullopt for a command that
// holds a control character other than a tab, which the daemon's reading of is not certain.
std::optional<QByteArray> CommandOf(const QByteArray &entry) {
    qsizetype at = SkipBlanks(entry, 0);
    if (at < entry.size() && entry[at] == '-')
        at = SkipBlanks(entry, at + 1);
    if (at < entry.size() && entry[at] != '"') {
        qsizetype wordEnd = at;
        while (wordEnd < entry.size() && !IsBlank(entry[wordEnd]))
            ++wordEnd;
        const qsizetype colon = entry.indexOf(':', at);
        if (colon >= 0 && colon < wordEnd)
            at = SkipBlanks(entry, colon + 1);
    }
    if (at < entry.size() && entry[at] == '"') {
        const qsizetype close = entry.indexOf('"', at + 1);
        if (close < 0)
            return QByteArray();
        at = SkipBlanks(entry, close + 1);
    }
    const QByteArray command = Trimmed(entry.mid(at), IsEntrySpace);
    if (std::any_of(command.begin(), command.end(), [](char c) { return IsControl(c) && c != '\t'; }))
        return std::nullopt;
    return DaemonWords(command);
}

// A plain decimal number that fits an int; nullopt for anything else.
std::optional<int> PlainNumber(const QByteArray &text) {
    const qsizetype sign = text.startsWith('-') || text.startsWith('+') ? 1 : 0;
    if (text.size() == sign || text.size() > sign + 9 ||
        !std::all_of(text.begin() + sign, text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return text.toInt();
}

std::optional<DaemonActivation> ActivationOf(const Layout &layout) {
    using Kind = DaemonActivation::Kind;
    const Setting *mode = layout.Find("mode");
    const QByteArray value = mode ? mode->value.toLower() : QByteArray();
    if (value == "blank" || value == "off")
        return DaemonActivation{Kind::Blanks, {}};
    if (value != "one")
        return DaemonActivation{Kind::Other, {}};
    const Setting *selected = layout.Find("selected");
    const std::optional<int> index = selected ? PlainNumber(selected->value) : std::nullopt;
    if (!index)
        return std::nullopt;
    const Setting *programs = layout.Find("programs");
    if (!programs)
        return DaemonActivation{Kind::Other, {}};
    const QList<QByteArray> entries = Entries(programs->value);
    if (*index < 0 || *index >= entries.size())
        return DaemonActivation{Kind::Other, {}};
    const std::optional<QByteArray> command = CommandOf(entries[*index]);
    if (!command)
        return std::nullopt;
    return DaemonActivation{Kind::Runs, *command};
}

// The daemon starts `command`, or one that the shell splits into the same words.
bool RunsSaver(const std::optional<DaemonActivation> &activation, const QByteArray &command) {
    return activation && activation->kind == DaemonActivation::Kind::Runs &&
           ShellWords(activation->command) == ShellWords(command);
}

// Text after the last line break holds more than blanks: an entry that is not ended yet.
bool EndsInsideEntry(const QByteArray &value) {
    return SkipBlanks(value, value.lastIndexOf('\n') + 1) < value.size();
}

// The saver's entry as the daemon reads it.
QByteArray EntryOf(const QByteArray &command) {
    return QByteArray("\"") + DaemonEntryLabel + "\"\t" + command;
}

// The saver's entry as the file writes it, without the line's ending marks.
QByteArray EntryText(const QByteArray &command) {
    QByteArray escaped = command;
    escaped.replace("\\", "\\\\");
    return "  " + EntryOf(escaped) + "\t";
}

// `after` reads as `before` but for the three settings of interest, and its entries are those of
// `before` followed by `added` when given.
bool KeepsTheRest(const Layout &before, const Layout &after, const std::optional<QByteArray> &added) {
    const auto others = [](const Layout &layout) {
        std::map<QByteArray, QByteArray> values;
        for (const auto &[key, setting] : layout.settings) {
            if (!IsChosen(key))
                values[key] = setting.value;
        }
        return values;
    };
    const auto entries = [](const Layout &layout) {
        const Setting *programs = layout.Find("programs");
        return programs ? Entries(programs->value) : QList<QByteArray>();
    };
    QList<QByteArray> expected = entries(before);
    if (added)
        expected.append(*added);
    return others(before) == others(after) && entries(after) == expected;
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

std::optional<DaemonActivation> DaemonActivationOf(const QByteArray &settings) {
    const std::optional<Layout> layout = ReadLayout(settings);
    return layout ? ActivationOf(*layout) : std::nullopt;
}

std::optional<QByteArray> WithSaverSelected(const QByteArray &settings, const QByteArray &command) {
    if (command.isEmpty() || std::any_of(command.begin(), command.end(), IsControl))
        return std::nullopt;
    const std::optional<Layout> read = ReadLayout(settings);
    if (!read)
        return std::nullopt;
    const Layout &layout = *read;
    const std::vector<Line> &lines = layout.lines;
    // Already the daemon's saver: nothing changes, even when another entry runs it too.
    if (RunsSaver(ActivationOf(layout), command))
        return settings;

    // The new file: each old line kept, replaced or dropped, with lines put before some and after all.
    std::vector<std::optional<QByteArray>> replaced(lines.size());
    std::vector<QByteArray> before(lines.size());
    QByteArray appended;
    std::optional<QByteArray> added;

    qsizetype index = -1;
    if (const Setting *programs = layout.Find("programs")) {
        const QList<QByteArray> entries = Entries(programs->value);
        for (qsizetype i = 0; i < entries.size() && index < 0; ++i) {
            const std::optional<QByteArray> found = CommandOf(entries[i]);
            if (found && ShellWords(*found) == ShellWords(command))
                index = i;
        }
        if (index < 0) {
            index = entries.size();
            added = EntryOf(command);
            // The lines at the end of the list that hold only what the daemon trims from the value (a
            // blank line, a lone carriage return): the entry goes before them, so they stay trimmed.
            size_t tail = programs->last + 1;
            while (
                tail - 1 > programs->first &&
                Trimmed(ValuePart(layout, *programs, tail - 1, programs->last + 1), IsValueSpace).isEmpty())
                --tail;
            const QByteArray value = ValuePart(layout, *programs, programs->first, tail);
            const QByteArray separator = EndsInsideEntry(value) ? "\\n" : "";
            const Line &end = lines[programs->last];
            if (tail <= programs->last) {
                before[tail] = separator + EntryText(command) + "\\n\\\n";
            } else {
                // The list ends on a line of text, which may end a wrapped entry: the entry goes after it,
                // on a line of its own, or on the same line before a carriage return (which a backslash
                // cannot continue past).
                replaced[programs->last] = end.text.endsWith('\r')
                                               ? end.text.chopped(1) + separator + EntryText(command) +
                                                     "\\n\r" + (end.ended ? "\n" : "")
                                               : end.text + separator + "\\\n" + EntryText(command) + "\\n\n";
            }
        }
    } else {
        index = 0;
        added = EntryOf(command);
        appended += "programs:\t\\\n" + EntryText(command) + "\\n\\\n\n";
    }

    // A setting of interest gets its value, its other lines dropped; a missing one is added at the end.
    const auto setValue = [&](const char *name, const char *nameAndTabs, const QByteArray &value) {
        const Setting *setting = layout.Find(name);
        if (!setting) {
            appended += nameAndTabs + value + "\n";
            return;
        }
        if (setting->value.toLower() == value)
            return;
        const Line &last = lines[setting->last];
        replaced[setting->first] = lines[setting->first].text.left(setting->valueStart) + value +
                                   (last.text.endsWith('\r') ? "\r" : "") + (last.ended ? "\n" : "");
        for (size_t i = setting->first + 1; i <= setting->last; ++i)
            replaced[i] = QByteArray();
    };
    setValue("mode", "mode:\t\t", "one");
    setValue("selected", "selected:\t", QByteArray::number(index));

    QByteArray result;
    for (size_t i = 0; i < lines.size(); ++i) {
        result += before[i];
        result += replaced[i] ? *replaced[i] : Written(lines[i]);
    }
    if (!appended.isEmpty()) {
        if (!result.isEmpty() && !result.endsWith('\n'))
            result += '\n';
        result += appended;
    }
    const std::optional<Layout> reread = ReadLayout(result);
    if (!reread || !RunsSaver(ActivationOf(*reread), command) || !KeepsTheRest(layout, *reread, added))
        return std::nullopt;
    return result;
}

std::optional<QByteArray> FreshSettingsFrom(const QByteArray &defaults) {
    if (defaults.contains('\0'))
        return std::nullopt;
    const std::vector<Line> lines = SplitLines(defaults);
    const auto trimmed = [](const QByteArray &text) { return Trimmed(text, IsValueSpace); };
    QByteArray programs;
    for (size_t i = 0; i < lines.size(); ++i) {
        size_t last = i;
        while (lines[last].text.endsWith('\\') && last + 1 < lines.size())
            ++last;
        const QByteArray text = trimmed(lines[i].text);
        if (text.startsWith("*programs") && trimmed(text.mid(9)).startsWith(':')) {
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
