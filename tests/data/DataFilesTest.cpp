// The shipped data files: every text the pages read is in each catalogue, the catalogues agree with
// each other, the help topics exist in the help file, the appearance settings are complete, and the
// logo is large enough for the panel.
#include "ProfileFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace zanto {
namespace {

// Checks the data files in the source tree directly, without starting the program. ProfileFile
// supplies values by section and key, while tests about line ends, encoding or repeated sections
// go to the raw bytes. Catalogues and HelpFiles are parallel lists, so one index must stand for
// the same language in both. Reads use an empty text or an impossible number as the default, which
// makes a missing entry show up as a failed check. The tests write nothing and share nothing but
// constant tables, so their order does not matter.
const QString DataDir = QStringLiteral(ZANTO_DATA_SOURCE_DIR "/");
// English is index 0 and German index 1, and the comparisons below rely on that. The folder name
// before the file name also counts: it must equal the catalogue's own Language text.
const QStringList Catalogues = {DataDir + "en/ZANTOWiz.MSG", DataDir + "de/ZANTOWiz.MSG"};

// The table made of these must keep COMMON as its first entry, because the placeholder test takes
// RequiredKeys.front() as the list of common keys.
struct SectionKeys {
    const char *section;
    QStringList keys;
};

// Every key a reader of the catalogue asks for, section by section.
const std::vector<SectionKeys> RequiredKeys = {
    {"COMMON",
     {"Del",
      "Sure",
      "CopyFile",
      "PrepareFile",
      "SeqChanged",
      "DoSave",
      "NotEnougf",
      "CopyAnyHow",
      "ReadOnly",
      "DirNotExists",
      "Error",
      "Insert",
      "CantCopy",
      "TooBig",
      "CantWrite",
      "Done",
      "StopIt",
      "Stopped",
      "BadSeqName",
      "CopyFailed",
      "NotRestored",
      "LinkedFolder",
      "BadSaverName",
      "CantAddPicture",
      "BadPictureName",
      "CantReadPicture",
      "PicturesRenamed",
      "CantRegister",
      "NoSaverHost",
      "SaverNameTooLong",
      "InstanceFolder",
      "Language",
      "Title",
      "HelpTitle"}},
    {"HELP", {"Items", "01", "02", "03", "04", "05", "06", "07", "08"}},
    {"STARTING", {"L01", "B02", "L02", "B03", "L03", "B04", "L04", "B05", "L05", "B06", "L06"}},
    {"NEW", {"L01", "B02", "L02", "B03", "L03", "B04", "L04", "L05", "L06"}},
    {"SELECT", {"L01", "B02", "L02", "B03", "L03", "B04", "L04", "L05", "L06", "B07", "L07"}},
    {"DEFINE", {"L01", "B02", "L02", "B03", "L03", "B04", "L04", "L05", "L06", "B07", "L07"}},
    {"ACTION", {"L01", "B02", "L02", "B03", "L03", "B04", "L04", "B05", "L05", "B06", "L06", "L07"}},
    {"EDIT",
     {"L01", "B02", "L02", "B03", "L03", "B04", "B05", "L05", "SpeedCaption", "SpeedFast", "SpeedMedium",
      "SpeedSlow", "MethodCaption", "MethodSpin", "MethodRandom", "AllPictures"}},
    {"ORDER", {"L01", "B02", "L02", "B03", "L03", "B04", "L04", "L05", "B00", "UpButton", "DownButton"}},
    {"INSTALL", {"L01", "B02", "L02", "B03", "L03", "B04", "L04", "B05", "L05", "L06", "L07"}},
    {"COPYDIR", {"L01", "B02", "L02", "B03", "L03", "L04", "L00"}},
    {"SELECTDIR", {"L01", "B02", "L02", "B03", "L03", "B04", "L04", "B05", "L05", "L06", "L07", "L08"}},
};

// The sequence editor takes these as they stand, so a "|" would show as it is.
const QStringList VerbatimEditKeys = {"SpeedCaption",  "SpeedFast",  "SpeedMedium",  "SpeedSlow",
                                      "MethodCaption", "MethodSpin", "MethodRandom", "AllPictures"};

// The [section] header lines of a file, in file order.
QStringList SectionNames(const QByteArray &bytes) {
    // Repeated names are kept here, in upper case, so that the caller can detect a section that
    // occurs twice, even when the two differ in case.
    QStringList names;
    // Blanks before the bracket are allowed and whatever follows the closing bracket is ignored: "
    // [Help] x" gives "HELP". A line that starts with another character is no header.
    static const QRegularExpression header(QStringLiteral("^\\s*\\[([^\\]]*)\\]"));
    // Splitting at LF leaves the CR on the line, which does no harm because the pattern is not
    // tied to the line's end.
    for (const QByteArray &line : bytes.split('\n')) {
        const QRegularExpressionMatch match = header.match(QString::fromUtf8(line));
        if (match.hasMatch())
            names.append(match.captured(1).trimmed().toUpper());
    }
    return names;
}

// Names without regard to case, sorted and joined, so a difference reads plainly in a failure.
std::string NameSet(const QStringList &names) {
    // Upper case comes first, so that sorting and removing repeats treat "Del" and "DEL" as one
    // name: b, A, B becomes "A, B".
    QStringList upper;
    for (const QString &name : names)
        upper.append(name.toUpper());
    upper.sort();
    // Repeats vanish here, so two lists that differ only in how often a name occurs compare as
    // equal. The section test therefore counts repeats separately.
    upper.removeDuplicates();
    return upper.join(QStringLiteral(", ")).toStdString();
}

TEST(DataFiles, EveryCatalogueHoldsEveryKeyWithAText) {
    for (const QString &path : Catalogues) {
        SCOPED_TRACE(path.toStdString());
        const ProfileFile catalogue(path);
        for (const SectionKeys &entry : RequiredKeys) {
            for (const QString &key : entry.keys) {
                // A missing key gives the empty default and a text of blanks is trimmed to
                // nothing, so both fail in the same way.
                EXPECT_FALSE(catalogue.ReadString(entry.section, key, QString()).trimmed().isEmpty())
                    << entry.section << "/" << key.toStdString();
            }
        }
    }
}

TEST(DataFiles, CataloguesHoldTheSameSectionsAndKeys) {
    const ProfileFile english(Catalogues[0]);
    const ProfileFile german(Catalogues[1]);
    // Section names are taken from the bytes and not from ProfileFile, which keeps repeated
    // headers visible for the size check below.
    const QStringList englishSections = SectionNames(test::ReadBytes(Catalogues[0]));
    const QStringList germanSections = SectionNames(test::ReadBytes(Catalogues[1]));
    // Two files without a single header would agree with each other, and the loop below would
    // check nothing.
    ASSERT_FALSE(englishSections.isEmpty());
    EXPECT_EQ(NameSet(englishSections), NameSet(germanSections));
    // The set drops repeats, so its size falls below the list's as soon as one name occurs twice.
    EXPECT_EQ(englishSections.size(), QSet<QString>(englishSections.begin(), englishSections.end()).size())
        << "a section is repeated";
    // Walking the English names is enough, since a section found in just one catalogue has already
    // failed the comparison above. Key names are compared here, not their texts.
    for (const QString &section : englishSections) {
        SCOPED_TRACE(section.toStdString());
        EXPECT_EQ(NameSet(english.ReadSection(section)), NameSet(german.ReadSection(section)));
    }
}

TEST(DataFiles, CataloguesAreUtf8WithWindowsLineEndsAndNoByteOrderMark) {
    for (const QString &path : Catalogues) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray bytes = test::ReadBytes(path);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // A bare LF raises the first count but not the second: "a\r\nb\n" has two LF but one CR
        // LF.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << "every line ends with CR LF";
        // Stateless makes a character cut off at the end of the data an error. Otherwise the
        // decoder would hold the partial bytes back for a following call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoding happens in this conversion to QString, so hasError() has a meaning only
        // after it.
        const QString text = utf8(bytes);
        EXPECT_FALSE(utf8.hasError());
        EXPECT_FALSE(text.isEmpty());
    }
}

TEST(DataFiles, FormatTextsHaveTheirPlaceholdersAndNoOthers) {
    struct FormatKey {
        const char *key;
        // The exact number of "%s" marks the text must hold, the same in both languages.
        int placeholders;
    };
    const FormatKey formats[] = {{"DirNotExists", 1},    {"TooBig", 1},         {"CantWrite", 2},
                                 {"CopyFailed", 1},      {"NotRestored", 2},    {"LinkedFolder", 1},
                                 {"CantAddPicture", 1},  {"BadPictureName", 1}, {"CantReadPicture", 1},
                                 {"PicturesRenamed", 1}, {"CantRegister", 1},   {"InstanceFolder", 1}};
    for (const QString &path : Catalogues) {
        SCOPED_TRACE(path.toStdString());
        const ProfileFile catalogue(path);
        for (const FormatKey &format : formats) {
            const QString text = catalogue.ReadString("COMMON", format.key, QString());
            EXPECT_EQ(text.count(QStringLiteral("%s")), format.placeholders) << format.key;
            // With the count above this rules out other marks: "%s of %d" has one "%s" but two
            // "%", and fails here.
            EXPECT_EQ(text.count(QLatin1Char('%')), format.placeholders) << format.key << ": a stray %";
        }
        // Every other common text is shown as it stands, so a "%" there is a slip.
        for (const QString &key : RequiredKeys.front().keys) {
            // The comparison is case-sensitive, so a key must be spelled alike in both tables.
            // Spelled differently it would count as a plain text and fail on its own "%".
            const bool isFormat = std::any_of(std::begin(formats), std::end(formats),
                                              [&key](const FormatKey &format) { return key == format.key; });
            if (!isFormat) {
                // A missing key passes here, because its empty default holds no "%"; the test of
                // required keys reports it.
                EXPECT_FALSE(catalogue.ReadString("COMMON", key, QString()).contains('%'))
                    << key.toStdString();
            }
        }
    }
}

TEST(DataFiles, VerbatimTextsHoldNoLineBreakMark) {
    for (const QString &path : Catalogues) {
        SCOPED_TRACE(path.toStdString());
        const ProfileFile catalogue(path);
        for (const QString &key : VerbatimEditKeys)
            EXPECT_FALSE(catalogue.ReadString("EDIT", key, QString()).contains('|')) << key.toStdString();
        // Without an item count the loop does not run at all; the help topic test below insists on
        // the count of 8.
        const int topics = catalogue.ReadInteger("HELP", "Items", 0);
        for (int i = 1; i <= topics; ++i)
            EXPECT_FALSE(catalogue.ReadString("HELP", QString::asprintf("%02d", i), QString()).contains('|'));
    }
}

// Anchor names and in-document links as the help viewer sees them.
struct HelpAnchors {
    QSet<QString> names;
    // Kept without the leading "#", so that a link can be looked up in names as it is.
    QSet<QString> links;
};

// The help file that ships with each catalogue: English in the data folder, German beside its catalogue.
const QStringList HelpFiles = {DataDir + "ZANTO.HLP", DataDir + "de/ZANTO.HLP"};

// Lets QTextDocument parse the HTML and then reads the anchors from the character formats, where
// Qt keeps them. What counts is thus what the text engine understood, not what the source seems to
// say.
HelpAnchors ReadHelpAnchors(const QString &helpFile) {
    QTextDocument document;
    document.setHtml(QString::fromUtf8(test::ReadBytes(helpFile)));
    HelpAnchors anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A block is split into fragments of uniform format, so an anchor whose text changes style
        // spans several. Collecting into sets makes it count once.
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            for (const QString &name : format.anchorNames())
                anchors.names.insert(name);
            const QString href = format.anchorHref();
            // Links to other places do not start with "#" and are left out; "#contents" is stored
            // as "contents".
            if (href.startsWith('#'))
                anchors.links.insert(href.mid(1));
        }
    }
    return anchors;
}

TEST(DataFiles, EveryHelpTopicIsAnAnchorOfTheHelpFileOfItsLanguage) {
    for (int language = 0; language < Catalogues.size(); ++language) {
        const QString &path = Catalogues[language];
        SCOPED_TRACE(path.toStdString());
        const HelpAnchors anchors = ReadHelpAnchors(HelpFiles[language]);
        const ProfileFile catalogue(path);
        const int topics = catalogue.ReadInteger("HELP", "Items", 0);
        // The number also stands in the loop at the end of this test, and the HELP entry of
        // RequiredKeys lists the keys 01 to 08. A new topic changes them together.
        EXPECT_EQ(topics, 8);
        QSet<QString> distinct;
        for (int i = 1; i <= topics; ++i) {
            const QString topic = catalogue.ReadString("HELP", QString::asprintf("%02d", i), QString());
            distinct.insert(topic);
            EXPECT_TRUE(anchors.names.contains(topic)) << "topic " << i << ": " << topic.toStdString();
        }
        // If two of eight topics had the same identifier, the set would hold seven.
        EXPECT_EQ(distinct.size(), topics) << "two topics share an identifier";
    }
    // The two catalogues open the same topics.
    const ProfileFile english(Catalogues[0]);
    const ProfileFile german(Catalogues[1]);
    for (int i = 1; i <= 8; ++i) {
        const QString key = QString::asprintf("%02d", i);
        // Identifiers are not translated: the same number must open the same anchor in both
        // languages.
        EXPECT_EQ(english.ReadString("HELP", key, QString()), german.ReadString("HELP", key, QString()));
    }
}

TEST(DataFiles, EveryLinkOfEachHelpFileLeadsToAnAnchorAndBothHaveTheSameAnchors) {
    const HelpAnchors english = ReadHelpAnchors(HelpFiles[0]);
    for (const QString &helpFile : HelpFiles) {
        SCOPED_TRACE(helpFile.toStdString());
        const HelpAnchors anchors = ReadHelpAnchors(helpFile);
        EXPECT_TRUE(anchors.names.contains(QStringLiteral("contents")));
        // Without links the loop below would pass without having checked anything.
        EXPECT_FALSE(anchors.links.isEmpty());
        for (const QString &link : anchors.links)
            EXPECT_TRUE(anchors.names.contains(link)) << "#" << link.toStdString();
        // Comparing with the English set finds anchors that were left out of a translation, even
        // when no link leads to them.
        EXPECT_EQ(anchors.names, english.names);
    }
}

TEST(DataFiles, EachCatalogueNamesTheLanguageOfItsFolderAndOfItsHelpFile) {
    for (int language = 0; language < Catalogues.size(); ++language) {
        // The last folder of the path is the language code: "de/ZANTOWiz.MSG" gives "de".
        const QString code = QFileInfo(Catalogues[language]).dir().dirName();
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(ProfileFile(Catalogues[language]).ReadString("COMMON", "Language", QString()), code);
        // The whole opening tag is searched as text, so a further attribute or other quotes in it
        // would fail.
        EXPECT_TRUE(QString::fromUtf8(test::ReadBytes(HelpFiles[language]))
                        .contains(QStringLiteral("<html lang=\"%1\">").arg(code)));
    }
}

TEST(DataFiles, AppearanceSettingsNameEveryFontSetting) {
    const QString path = DataDir + "ZANTOWiz.INI";
    const ProfileFile settings(path);
    EXPECT_TRUE(settings.ValueExists("INSTALL", "Actualize"));
    EXPECT_EQ(settings.ReadInteger("INSTALL", "Actualize", -1), 1)
        << "installing makes the saver the screen saver";
    for (const char *kind : {"Title", "Label", "Button", "Default"}) {
        SCOPED_TRACE(kind);
        // The kind is the prefix of five keys: Title stands for TitleFont, TitleCharSet,
        // TitleColor, TitleSize and TitleStyle.
        const QString k = QString::fromLatin1(kind);
        EXPECT_EQ(settings.ReadString("FONT", k + "Font", QString()), QStringLiteral("Times New Roman"));
        // A sentinel default shows a value that is missing or not a number.
        const int charSet = settings.ReadInteger("FONT", k + "CharSet", -1);
        EXPECT_TRUE(charSet >= 0 && charSet <= 255) << charSet;
        const int color = settings.ReadInteger("FONT", k + "Color", -1);
        EXPECT_TRUE(color >= 0 && color <= 0xFFFFFF) << color;
        const int size = settings.ReadInteger("FONT", k + "Size", -1);
        EXPECT_TRUE(size >= 8 && size <= 36) << size;
        const int style = settings.ReadInteger("FONT", k + "Style", -1);
        EXPECT_TRUE(style >= 0 && style <= 5) << style;
    }
    const QByteArray bytes = test::ReadBytes(path);
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
}

TEST(DataFiles, LogoFramesThePanel) {
    const QImage logo(QStringLiteral(ZANTO_LOGO_FILE));
    ASSERT_FALSE(logo.isNull()) << ZANTO_LOGO_FILE;
    // The panel lies at (62, 72) and is 483 x 365; the logo must reach past it on every side.
    EXPECT_GT(logo.width(), 62 + 483);
    // The panel ends at 72 + 365 = 437 from the top and at 62 + 483 = 545 from the left.
    EXPECT_GT(logo.height(), 72 + 365);
    // These two are stricter than the sums above: at least 15 pixels stay visible right of the
    // panel and 13 below it.
    EXPECT_GE(logo.width(), 560);
    EXPECT_GE(logo.height(), 450);
}

} // namespace
} // namespace zanto
