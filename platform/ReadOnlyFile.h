#pragma once
// Opening files that come from elsewhere (saver projects arrive on removable disks and from other
// people) without being held up or flooded by what they really are. A file is opened without
// waiting, so a named pipe, a device or a socket never blocks the open, and it is used only when it
// is a regular file; anything else counts as missing. Whole-file reads stop at a size limit that
// fits the kind of file. Nothing here throws.
#include <QByteArray>
#include <QString>
#include <optional>

namespace zanto {

// Profile files (settings, catalogue, sequence files): far more than any real one holds.
inline constexpr qint64 ProfileFileLimit = qint64(16) << 20;

// A regular file open for reading; closed when the object goes. Reads from a regular file never
// wait on anyone, so it is read with ordinary blocking calls.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(ReadOnlyFile &&other) noexcept;
    ReadOnlyFile &operator=(ReadOnlyFile &&other) noexcept;
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    // Not open when the path is missing, unreadable or anything but a regular file (links are
    // followed to what they name).
    static ReadOnlyFile Open(const QString &path);
    // The same for a plain name in a folder, and only when the file, links followed, lies inside
    // `realFolder` (a result of RealFolderPath): a link that leads elsewhere is not opened.
    static ReadOnlyFile OpenInside(const QString &realFolder, const QString &name);

    bool IsOpen() const { return fd_ >= 0; }
    int Handle() const { return fd_; }
    qint64 Size() const { return size_; }
    // Hands the descriptor over to the caller, who closes it.
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Reads the whole file when it holds at most `maxBytes`; nullopt otherwise or on a read error.
    std::optional<QByteArray> ReadAll(qint64 maxBytes);

private:
    ReadOnlyFile(int fd, qint64 size, QString path) : fd_(fd), size_(size), path_(std::move(path)) {}
    int fd_ = -1;
    qint64 size_ = 0;
    QString path_; // as opened, for the system-call seam
};

// The whole regular file at `path` when it holds at most `maxBytes`; nullopt when it is missing,
// not a regular file, larger or unreadable.
std::optional<QByteArray> ReadRegularFile(const QString &path, qint64 maxBytes);
// A regular file is there (links followed); pipes, devices, sockets and folders are not files.
bool RegularFileExists(const QString &path);
// The folder with every link resolved and a trailing separator; empty when it is not a folder.
QString RealFolderPath(const QString &folder);
// Whether `path` is `realFolder` itself or lies below it (both link-free, as RealFolderPath gives).
bool LiesInside(const QString &path, const QString &realFolder);

} // namespace zanto
