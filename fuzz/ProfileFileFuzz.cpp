// Any bytes as a profile file: read, changed and saved. A value written reads back at once, and the
// saved file reads back exactly as the changed file read before its save.
#include "FuzzFile.h"
#include "ProfileFile.h"
#include "WizError.h"

#include <QStringList>

#include <cstdint>

using namespace zanto;

namespace {

// What the readers see of a few sections: their keys with their text and integer values.
QStringList View(const ProfileFile &file, const QStringList &sections) {
    QStringList view;
    for (const QString &section : sections) {
        view.append(file.SectionExists(section) ? QStringLiteral("[+]") : QStringLiteral("[-]"));
        for (const QString &key : file.ReadSection(section))
            view.append(key + QLatin1Char('=') + file.ReadString(section, key, QStringLiteral("<none>")) +
                        QLatin1Char('/') + QString::number(file.ReadInteger(section, key, -7)));
    }
    return view;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const QString path = fuzz::ScratchFile("profile.ini");
    fuzz::WriteScratch(path, data, size);
    // A name taken from the input: the text of its first line, as a caller might pass it.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lineEnd = bytes.indexOf('\n');
    // A "]" would end the header early: no section name can hold one, as with Windows' own files.
    const QString name = QString::fromUtf8(bytes.left(lineEnd < 0 ? 24 : std::min<qsizetype>(lineEnd, 24)))
                             .replace(QLatin1Char(']'), QLatin1Char('_'));
    const QStringList sections{name, QStringLiteral("INDEX"), QStringLiteral("s"), QStringLiteral("fz")};
    QStringList before;
    try {
        ProfileFile file(path);
        View(file, sections);
        file.WriteString(name, QStringLiteral("k"), QStringLiteral("v1"));
        fuzz::Require(file.ReadString(name, QStringLiteral("k"), QString()) == QLatin1String("v1"));
        file.WriteInteger(QStringLiteral("fz"), QStringLiteral("n"), -42);
        fuzz::Require(file.ReadInteger(QStringLiteral("fz"), QStringLiteral("n"), 0) == -42);
        file.DeleteKey(QStringLiteral("INDEX"), QStringLiteral("Items"));
        file.EraseSection(QStringLiteral("s"));
        before = View(file, sections);
        file.Flush();
    } catch (const WizError &) {
        return 0; // a refused write is an answer, not a finding
    }
    fuzz::Require(View(ProfileFile(path), sections) == before);
    return 0;
}
