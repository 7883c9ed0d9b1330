#pragma once
// A Windows private profile file ("[section]" and "key=value" lines).
//
// The whole file is parsed once when the object is made; reads come from memory. Writes change the
// memory copy and are saved by Flush() and by the destructor, by writing a temporary file beside the
// target and renaming it over it, so a save never leaves a torn file.
//
// Errors: a write (WriteString, WriteInteger, EraseSection) that cannot reach the disk -- missing
// folder, read-only file (owner write bit clear, honoured even as root), an injected fault -- throws
// WizError("Unable to write to <path>") at that write; what was written before stays pending and is
// saved by the destructor. Flush() throws the same error when the save fails; the old file is then
// untouched. DeleteKey never reports. Reads never fail. The destructor saves pending changes and
// swallows errors.
//
// Only a regular file of at most ProfileFileLimit bytes is read; a pipe, a device, a larger file or
// one that cannot be read gives defaults at once, and writes to it are refused, as are writes to a
// path that is a symbolic link (a save never writes through a link).
//
// Names compare without regard to ASCII case; values are at most 2047 characters on read.
#include <QString>
#include <QStringList>
#include <memory>

namespace zanto {

class ProfileFile {
public:
    explicit ProfileFile(const QString &path);
    ~ProfileFile();
    ProfileFile(const ProfileFile &) = delete;
    ProfileFile &operator=(const ProfileFile &) = delete;

    const QString &Path() const;

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal with optional sign, or hex after "0x"/"0X"/"$"; anything else or out of range: default.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // An integer; any value but 0 is true.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // Key names of a section in file order (first section of that name).
    QStringList ReadSection(const QString &section) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);

    // Saves pending changes now; nothing to save is not an error.
    void Flush();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zanto
