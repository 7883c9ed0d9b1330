#pragma once
// The harnesses' one scratch file: the readers take paths, so each input is written to a file of
// this process in a memory-backed folder where there is one.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

namespace zanto::fuzz {

inline QString ScratchFile(const char *name) {
    const QString folder =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return folder + QStringLiteral("/zanto-fuzz-%1-%2").arg(::getpid()).arg(QString::fromLatin1(name));
}

inline void WriteScratch(const QString &path, const uint8_t *data, size_t size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
}

// Ends the run with a finding when a property that must hold does not.
inline void Require(bool holds) {
    if (!holds)
        std::abort();
}

} // namespace zanto::fuzz
