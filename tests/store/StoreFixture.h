#pragma once
// A temporary saver root for each test, and the text a refused sequence name is reported with;
// pictures picked for a saver.
#include "TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace zanto::test {

class StoreFixture : public ::testing::Test {
protected:
    QString Root() const { return root.Path(); }

    TempFolder root;
    const QString BadName = QStringLiteral("This name cannot be used for a sequence");
};

// Pictures picked from a folder of their own, for a saver's picture folder.
class PickFixture : public StoreFixture {
protected:
    PickFixture() { MakeFolder(pictures); }

    QString Picked(const QString &name, const QByteArray &bytes) {
        const QString path = picks / name;
        WriteBytes(path, bytes);
        return path;
    }
    static QStringList Entries(const QString &folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    TempFolder picks;
    const QString pictures = root / QStringLiteral("Birds/ZANTO/");
};

} // namespace zanto::test
