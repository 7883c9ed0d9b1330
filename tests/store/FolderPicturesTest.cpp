// Whole folders picked at once: pictures only, in name order, folder by folder, bounded in depth and
// count, never through a link below the folder picked; the last pick's folder kept for next time.
#include "FolderPictures.h"
#include "LastPick.h"
#include "StoreFixture.h"

#include <QFile>

namespace zanto::test {
namespace {

const QStringList Patterns = {QStringLiteral("*.jpg"), QStringLiteral("*.bmp")};

class FolderPicturesTest : public StoreFixture {
protected:
    // A folder of pictures three levels deep, with a text file, a hidden folder and a link.
    FolderPicturesTest() {
        for (const char *file : {"b.JPG", "a.bmp", "notes.txt", "2 sub/c.jpg", "2 sub/deeper/d.jpg",
                                 "1 sub/e.jpg", ".hidden/f.jpg", "outside/g.jpg"})
            WriteBytes(root / QStringLiteral("trip/") + QString::fromLatin1(file), "picture");
        QFile::rename(root / QStringLiteral("trip/outside"), root / QStringLiteral("outside"));
        QFile::link(root / QStringLiteral("outside"), root / QStringLiteral("trip/link"));
        QFile::link(root / QStringLiteral("outside/g.jpg"), root / QStringLiteral("trip/g.jpg"));
    }
    QStringList Relative(const QStringList &files) const {
        QStringList names;
        for (const QString &file : files)
            names.append(QDir(Root()).relativeFilePath(file));
        return names;
    }
};

TEST_F(FolderPicturesTest, AFolderGivesItsPicturesInNameOrderThenThoseOfItsSubfolders) {
    const PickedFiles picked =
        ExpandPickedFolders({root / QStringLiteral("loose.jpg"), root / QStringLiteral("trip")}, Patterns);
    EXPECT_EQ(Relative(picked.files),
              QStringList({"loose.jpg", "trip/a.bmp", "trip/b.JPG", "trip/1 sub/e.jpg", "trip/2 sub/c.jpg",
                           "trip/2 sub/deeper/d.jpg"}));
    EXPECT_FALSE(picked.cut);
}

TEST_F(FolderPicturesTest, DepthAndCountAreBounded) {
    EXPECT_EQ(Relative(ExpandPickedFolders({root / QStringLiteral("trip")}, Patterns, 1).files),
              QStringList({"trip/a.bmp", "trip/b.JPG", "trip/1 sub/e.jpg", "trip/2 sub/c.jpg"}));
    const PickedFiles cut = ExpandPickedFolders({root / QStringLiteral("trip")}, Patterns, MaxFolderDepth, 3);
    EXPECT_EQ(Relative(cut.files), QStringList({"trip/a.bmp", "trip/b.JPG", "trip/1 sub/e.jpg"}));
    EXPECT_TRUE(cut.cut);
}

TEST_F(FolderPicturesTest, TheLastPickFolderIsKeptWhileItExists) {
    const QString settings = root / QStringLiteral("config/ZANTOWiz/registry.ini");
    EXPECT_EQ(ReadLastPickFolder(settings), QString());
    WriteLastPickFolder(settings, root / QStringLiteral("trip"));
    EXPECT_EQ(ReadLastPickFolder(settings), root / QStringLiteral("trip"));
    WriteLastPickFolder(settings, root / QStringLiteral("gone"));
    EXPECT_EQ(ReadLastPickFolder(settings), QString()) << "a folder that is no more";
    // A settings file that cannot be written is not an error: nothing is kept.
    MakeFolder(root / QStringLiteral("blocked"));
    WriteBytes(root / QStringLiteral("blocked/registry.ini"), "");
    QFile::setPermissions(root / QStringLiteral("blocked/registry.ini"), QFileDevice::ReadOwner);
    WriteLastPickFolder(root / QStringLiteral("blocked/registry.ini"), root / QStringLiteral("trip"));
    EXPECT_EQ(ReadLastPickFolder(root / QStringLiteral("blocked/registry.ini")), QString());
}

} // namespace
} // namespace zanto::test
