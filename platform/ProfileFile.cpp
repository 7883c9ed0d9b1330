#include "ProfileFile.h"

#include "FileSystem.h"
#include "ReadOnlyFile.h"
#include "WizError.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zanto {

namespace {

constexpr qsizetype MaxValueLength = 2047;
constexpr char Bom[] = "\xEF\xBB\xBF";

enum class Kind : std::uint8_t { Other, Comment, Section, Key, Removed };
enum class End : std::uint8_t { None, Lf, CrLf };

// One line of the file as it was read or written, without its line end.
struct Line {
    QByteArray text;
    Kind kind;
    End end;
};

// A section header with the lines up to the next header; the first block holds the lines before the
// first header and has no name. Removed lines stay as tombstones until the block is compacted, so
// indexes into `lines` stay valid across deletes.
struct Block {
    QByteArray name; // lower-cased
    bool headed = false;
    bool erased = false;
    std::vector<Line> lines;
    QHash<QByteArray, int> keys; // lower-cased key name -> index of its first live line
    QSet<QByteArray> repeated;   // key names that occur more than once
    int lastKey = -1;            // index of the last live key line
    int removed = 0;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView TrimBlanks(QByteArrayView text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && IsBlank(text[from]))
        ++from;
    while (to > from && IsBlank(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

void MakeLowerAscii(QByteArray &text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

QByteArray LowerAscii(QByteArrayView text) {
    QByteArray lower(text.data(), text.size());
    MakeLowerAscii(lower);
    return lower;
}

// A name the caller passes: surrounding blanks trimmed, line breaks made blanks.
QByteArray CallerName(const QString &name) {
    QByteArray bytes = name.toUtf8();
    bytes.replace('\r', ' ').replace('\n', ' ');
    qsizetype end = bytes.size();
    while (end > 0 && IsBlank(bytes[end - 1]))
        --end;
    bytes.truncate(end);
    qsizetype start = 0;
    while (start < bytes.size() && IsBlank(bytes[start]))
        ++start;
    bytes.remove(0, start);
    return bytes;
}

// The index key of a name the caller passes (one allocation: names are looked up on every call).
QByteArray LookupName(const QString &name) {
    QByteArray bytes = CallerName(name);
    MakeLowerAscii(bytes);
    return bytes;
}

// A value is written as given, except that a line break would start a new line of the file.
QByteArray CallerValue(const QString &value) {
    QByteArray bytes = value.toUtf8();
    bytes.replace('\r', ' ').replace('\n', ' ');
    return bytes;
}

QByteArrayView KeyNameOf(const QByteArray &text) {
    return TrimBlanks(QByteArrayView(text).first(text.indexOf('=')));
}

QByteArrayView SectionNameOf(const QByteArray &text) {
    const qsizetype open = text.indexOf('[');
    qsizetype close = text.indexOf(']', open + 1);
    if (close < 0)
        close = text.size();
    return TrimBlanks(QByteArrayView(text).sliced(open + 1, close - open - 1));
}

Kind KindOf(const QByteArray &text, bool inSection) {
    for (const char c : text) {
        if (IsBlank(c))
            continue;
        if (c == ';')
            return Kind::Comment;
        if (c == '[')
            return Kind::Section;
        break;
    }
    return inSection && text.contains('=') ? Kind::Key : Kind::Other;
}

// The stored value of a key line: blanks trimmed, one matching pair of quotes removed.
QByteArrayView ValueOf(const QByteArray &text) {
    QByteArrayView value = TrimBlanks(QByteArrayView(text).sliced(text.indexOf('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value;
}

// The first MaxValueLength characters (code points) of a value.
QString CutValue(QByteArrayView bytes) {
    QString value = QString::fromUtf8(bytes);
    if (value.size() <= MaxValueLength)
        return value;
    qsizetype units = 0;
    for (qsizetype chars = 0; chars < MaxValueLength && units < value.size(); ++chars)
        units += value[units].isHighSurrogate() && units + 1 < value.size() ? 2 : 1;
    value.truncate(units);
    return value;
}

// Decimal with an optional sign, or hexadecimal after "0x", "0X" or "$" (up to 32 bits).
bool ParseInteger(const QString &text, int &result) {
    QByteArray bytes = text.toUtf8();
    qsizetype from = 0;
    qsizetype to = bytes.size();
    while (from < to && static_cast<unsigned char>(bytes[from]) <= ' ')
        ++from;
    while (to > from && static_cast<unsigned char>(bytes[to - 1]) <= ' ')
        --to;
    const QByteArrayView number = QByteArrayView(bytes).sliced(from, to - from);
    if (number.isEmpty())
        return false;

    qsizetype at = 0;
    int base = 10;
    bool negative = false;
    if (number.startsWith("$")) {
        base = 16;
        at = 1;
    } else if (number.startsWith("0x") || number.startsWith("0X")) {
        base = 16;
        at = 2;
    } else if (number[0] == '+' || number[0] == '-') {
        negative = number[0] == '-';
        at = 1;
    }
    if (at == number.size())
        return false;
    std::uint64_t value = 0;
    for (; at < number.size(); ++at) {
        const char c = number[at];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > 0xFFFFFFFFull)
            return false;
    }
    if (base == 16) {
        result = static_cast<int>(static_cast<std::uint32_t>(value));
        return true;
    }
    if (negative ? value > 2147483648ull : value > 2147483647ull)
        return false;
    result = negative ? static_cast<int>(-static_cast<std::int64_t>(value)) : static_cast<int>(value);
    return true;
}

} // namespace

struct ProfileFile::Impl {
    QString path;
    // The file's bytes as read. Parsed lines and their index names view them without copies; a line
    // that changes gets its own copy, and these bytes never change while the object lives.
    QByteArray source;
    QByteArray nativePath; // for the status queries of every write
    QByteArray nativeFolder;
    mutable bool folderSeen = false; // the folder was there at a write
    bool unusable = false;           // something is there that was not read: never replaced by a save
    bool bom = false;
    End style = End::CrLf; // line end of new lines: the file's own, CRLF for a new file
    bool dirty = false;
    std::vector<Block> blocks;
    QHash<QByteArray, int> sections; // lower-cased name -> index of its first live block

    void Parse();
    bool InSource(const QByteArray &text) const;
    void AddLine(QByteArray text, End end);
    void AddKeyIndex(Block &block, int index);

    const Block *FindSection(const QString &section) const;
    const Line *FindKey(const QString &section, const QString &key) const;

    void RequireWritable() const;
    void Write(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    void Delete(Block &block, int index);
    void Erase(int blockIndex);
    void Compact(Block &block);
    QByteArray Serialize() const;
};

void ProfileFile::Impl::Parse() {
    const QByteArray &data = source;
    blocks.emplace_back();
    qsizetype at = data.startsWith(Bom) ? 3 : 0;
    bom = at == 3;
    const qsizetype firstBreak = data.indexOf('\n', at);
    if (firstBreak > at && data[firstBreak - 1] != '\r')
        style = End::Lf;
    if (firstBreak == at)
        style = End::Lf;
    while (at < data.size()) {
        qsizetype next = data.indexOf('\n', at);
        End end = End::Lf;
        if (next < 0) {
            next = data.size();
            end = End::None;
        }
        qsizetype stop = next;
        if (end == End::Lf && stop > at && data[stop - 1] == '\r') {
            --stop;
            end = End::CrLf;
        }
        AddLine(QByteArray::fromRawData(data.constData() + at, stop - at), end);
        at = next + 1;
    }
}

void ProfileFile::Impl::AddLine(QByteArray text, End end) {
    const Kind kind = KindOf(text, blocks.back().headed);
    if (kind == Kind::Section) {
        const QByteArray name = LowerAscii(SectionNameOf(text));
        if (!sections.contains(name))
            sections.insert(name, static_cast<int>(blocks.size()));
        Block &block = blocks.emplace_back();
        block.name = name;
        block.headed = true;
    }
    Block &block = blocks.back();
    block.lines.push_back({std::move(text), kind, end});
    if (kind == Kind::Key)
        AddKeyIndex(block, static_cast<int>(block.lines.size()) - 1);
}

bool ProfileFile::Impl::InSource(const QByteArray &text) const {
    return text.constData() >= source.constData() && text.constData() < source.constData() + source.size();
}

void ProfileFile::Impl::AddKeyIndex(Block &block, int index) {
    const QByteArray &text = block.lines[index].text;
    const QByteArrayView keyName = KeyNameOf(text);
    // A name already in lower case is indexed as a view of the file's bytes: no copy per line.
    const bool lower =
        std::none_of(keyName.begin(), keyName.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    const QByteArray name = lower && InSource(text) ? QByteArray::fromRawData(keyName.data(), keyName.size())
                                                    : LowerAscii(keyName);
    if (block.keys.contains(name))
        block.repeated.insert(name);
    else
        block.keys.insert(name, index);
    block.lastKey = index;
}

const Block *ProfileFile::Impl::FindSection(const QString &section) const {
    const auto found = sections.constFind(LookupName(section));
    return found == sections.cend() ? nullptr : &blocks[*found];
}

const Line *ProfileFile::Impl::FindKey(const QString &section, const QString &key) const {
    const Block *block = FindSection(section);
    if (!block)
        return nullptr;
    const auto found = block->keys.constFind(LookupName(key));
    return found == block->keys.cend() ? nullptr : &block->lines[*found];
}

// A write must be able to reach the disk: the folder is there and the file, if any, is writable.
// One status query per write: the folder of a file that does not exist yet is looked at until it
// was seen once (a folder removed later, before the file exists, is reported by the save).
void ProfileFile::Impl::RequireWritable() const {
    static const bool root = ::geteuid() == 0;
    bool ok = !FileFaultInjected(FileOp::WriteFile, path) && !unusable;
    struct stat st;
    // A link is not written through, and only a regular file is replaced.
    if (ok && ::lstat(nativePath.constData(), &st) == 0) {
        ok = S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0 &&
             (root || ::access(nativePath.constData(), W_OK) == 0);
    } else if (ok && !folderSeen) {
        ok = errno == ENOENT && ::stat(nativeFolder.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
             (root || ::access(nativeFolder.constData(), W_OK) == 0);
        folderSeen = ok;
    } else if (ok) {
        ok = errno == ENOENT;
    }
    if (!ok)
        throw WizError(UnableToWriteText(path));
}

void ProfileFile::Impl::Write(const QByteArray &section, const QByteArray &key, const QByteArray &value) {
    dirty = true;
    const QByteArray sectionName = LowerAscii(section);
    const QByteArray keyName = LowerAscii(key);
    const auto found = sections.constFind(sectionName);
    if (found == sections.cend()) {
        sections.insert(sectionName, static_cast<int>(blocks.size()));
        Block &block = blocks.emplace_back();
        block.name = sectionName;
        block.headed = true;
        block.lines.push_back({'[' + section + ']', Kind::Section, style});
        block.lines.push_back({key + '=' + value, Kind::Key, style});
        block.keys.insert(keyName, 1);
        block.lastKey = 1;
        return;
    }
    Block &block = blocks[*found];
    const auto existing = block.keys.constFind(keyName);
    if (existing != block.keys.cend()) {
        QByteArray &text = block.lines[*existing].text;
        qsizetype keep = text.indexOf('=') + 1;
        while (keep < text.size() && IsBlank(text[keep]))
            ++keep;
        text.truncate(keep);
        text += value;
        return;
    }
    const int at = block.lastKey >= 0 ? block.lastKey + 1 : 1;
    block.lines.insert(block.lines.begin() + at, {key + '=' + value, Kind::Key, style});
    block.keys.insert(keyName, at);
    block.lastKey = at;
}

void ProfileFile::Impl::Delete(Block &block, int index) {
    Line &line = block.lines[index];
    const QByteArray name = LowerAscii(KeyNameOf(line.text));
    line.kind = Kind::Removed;
    ++block.removed;
    dirty = true;
    block.keys.remove(name);
    if (block.repeated.contains(name)) {
        // The next line of that name is found from now on.
        int first = -1;
        bool second = false;
        for (int next = index + 1; next < static_cast<int>(block.lines.size()) && !second; ++next) {
            const Line &later = block.lines[next];
            if (later.kind != Kind::Key || LowerAscii(KeyNameOf(later.text)) != name)
                continue;
            if (first < 0)
                first = next;
            else
                second = true;
        }
        if (first >= 0)
            block.keys.insert(name, first);
        if (!second)
            block.repeated.remove(name);
    }
    if (index == block.lastKey) {
        int previous = index - 1;
        while (previous >= 0 && block.lines[previous].kind != Kind::Key)
            --previous;
        block.lastKey = previous;
    }
    if (block.removed > 64 && block.removed * 2 > static_cast<int>(block.lines.size()))
        Compact(block);
}

void ProfileFile::Impl::Erase(int blockIndex) {
    Block &block = blocks[blockIndex];
    for (Line &line : block.lines)
        if (line.kind == Kind::Section || line.kind == Kind::Key) {
            line.kind = Kind::Removed;
            ++block.removed;
        }
    block.keys.clear();
    block.repeated.clear();
    block.lastKey = -1;
    block.erased = true;
    dirty = true;
    sections.remove(block.name);
    for (int next = blockIndex + 1; next < static_cast<int>(blocks.size()); ++next)
        if (!blocks[next].erased && blocks[next].name == block.name) {
            sections.insert(block.name, next);
            break;
        }
}

// Drops the tombstones of a block and rebuilds its indexes.
void ProfileFile::Impl::Compact(Block &block) {
    std::vector<Line> kept;
    kept.reserve(block.lines.size() - static_cast<size_t>(block.removed));
    for (Line &line : block.lines)
        if (line.kind != Kind::Removed)
            kept.push_back(std::move(line));
    block.lines = std::move(kept);
    block.removed = 0;
    block.keys.clear();
    block.repeated.clear();
    block.lastKey = -1;
    for (int i = 0; i < static_cast<int>(block.lines.size()); ++i)
        if (block.lines[i].kind == Kind::Key)
            AddKeyIndex(block, i);
}

QByteArray ProfileFile::Impl::Serialize() const {
    qsizetype size = bom ? 3 : 0;
    for (const Block &block : blocks)
        for (const Line &line : block.lines)
            size += line.text.size() + 2;
    QByteArray bytes;
    bytes.reserve(size);
    if (bom)
        bytes += Bom;
    for (const Block &block : blocks)
        for (const Line &line : block.lines) {
            if (line.kind == Kind::Removed)
                continue;
            bytes += line.text;
            // The last line of a file gets a line end too; when it ends in a carriage return, a
            // CRLF keeps that return in the line on the next read.
            End end = line.end;
            if (end == End::None)
                end = line.text.endsWith('\r') ? End::CrLf : style;
            bytes += end == End::Lf ? QByteArrayView("\n") : QByteArrayView("\r\n");
        }
    return bytes;
}

ProfileFile::ProfileFile(const QString &path) : d(std::make_unique<Impl>()) {
    d->path = path;
    d->nativePath = QFile::encodeName(path);
    d->nativeFolder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat st;
    // A pipe, a device, an endless or oversized file reads as missing; it is never saved over.
    if (std::optional<QByteArray> bytes = ReadRegularFile(path, ProfileFileLimit))
        d->source = std::move(*bytes);
    else
        d->unusable = ::lstat(d->nativePath.constData(), &st) == 0 || errno != ENOENT;
    d->Parse();
}

ProfileFile::~ProfileFile() {
    try {
        if (d->dirty)
            WriteFileAtomically(d->path, d->Serialize());
    } catch (...) {
        // Nothing can be reported from a destructor; an explicit Flush() reports.
    }
}

const QString &ProfileFile::Path() const {
    return d->path;
}

QString ProfileFile::ReadString(const QString &section, const QString &key,
                                const QString &defaultValue) const {
    const Line *line = d->FindKey(section, key);
    return line ? CutValue(ValueOf(line->text)) : defaultValue;
}

int ProfileFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const {
    const Line *line = d->FindKey(section, key);
    int value = defaultValue;
    if (!line || !ParseInteger(CutValue(ValueOf(line->text)), value))
        return defaultValue;
    return value;
}

bool ProfileFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool ProfileFile::SectionExists(const QString &section) const {
    return d->FindSection(section) != nullptr;
}

bool ProfileFile::ValueExists(const QString &section, const QString &key) const {
    return d->FindKey(section, key) != nullptr;
}

QStringList ProfileFile::ReadSection(const QString &section) const {
    QStringList names;
    const Block *block = d->FindSection(section);
    if (!block)
        return names;
    for (int i = 0; i < static_cast<int>(block->lines.size()); ++i) {
        const Line &line = block->lines[i];
        if (line.kind != Kind::Key)
            continue;
        const QByteArrayView name = KeyNameOf(line.text);
        // Only the line that a read finds: a repeated name is listed once.
        if (block->keys.value(LowerAscii(name), -1) == i)
            names.push_back(QString::fromUtf8(name));
    }
    return names;
}

void ProfileFile::WriteString(const QString &section, const QString &key, const QString &value) {
    d->RequireWritable();
    d->Write(CallerName(section), CallerName(key), CallerValue(value));
}

void ProfileFile::WriteInteger(const QString &section, const QString &key, int value) {
    WriteString(section, key, QString::number(value));
}

void ProfileFile::EraseSection(const QString &section) {
    const auto found = d->sections.constFind(LookupName(section));
    if (found == d->sections.cend())
        return;
    d->RequireWritable();
    d->Erase(*found);
}

void ProfileFile::DeleteKey(const QString &section, const QString &key) {
    const auto found = d->sections.constFind(LookupName(section));
    if (found == d->sections.cend())
        return;
    Block &block = d->blocks[*found];
    const auto line = block.keys.constFind(LookupName(key));
    if (line != block.keys.cend())
        d->Delete(block, *line);
}

void ProfileFile::Flush() {
    if (!d->dirty)
        return;
    if (!WriteFileAtomically(d->path, d->Serialize()))
        throw WizError(UnableToWriteText(d->path));
    d->dirty = false;
}

} // namespace zanto
