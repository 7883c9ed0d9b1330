#pragma once
// What the sequence page tests share: a saver project laid out on disk (its picture folder, its
// sequence file and bitmaps) and a catalogue with the sequence pages' texts.
#include "PageHarness.h"

#include "ProfileFile.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <ostream>

// Test failures show texts as text.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace zanto::test {

class SequencePageTest : public PageTest {
protected:
    SequencePageTest() {
        WriteCatalog(
            CatalogText("[COMMON]\n"
                        "Sure=Sure?\nDel=Delete it?\nDone=Done!\nSeqChanged=Changed\nDoSave=Save it?\n"
                        "Error=Error\nCopyFile=Copying...\nBadSeqName=Bad sequence name\n"
                        "CantAddPicture=Not copied:|%s\nBadPictureName=Bad name:|%s\n"
                        "CantReadPicture=Not a picture:|%s\nPicturesRenamed=Renamed:|%s\n"
                        "CantLoadPicture=Cannot load %s: %s\nPictureDamaged=Damaged\n"
                        "PictureOverBudget=Too large\nPictureTooSlow=Too slow\nNotAPicture=No picture\n"
                        "LinkedPictureFolder=Linked: %s\n"
                        "[ACTION]\nL01=Sequence\nL07=Sequence name\nB04=Edit\nL04=Edit it\n"
                        "B05=Order\nL05=Order it\nB06=Delete\nL06=Delete it\nB02=Back\nL02=Go back\n"
                        "B03=Help\nL03=Get help\nB08=Preview\nL08=Play it alone\n"
                        "[EDIT]\nL01=Edit\nL03=Name:\nL02=Pictures:\nB05=Add|pictures\nL05=Pick files\n"
                        "B02=Back\nB04=Save\nB03=Help\nSpeedCaption=Speed\nSpeedFast=Fast\n"
                        "SpeedMedium=Medium\nSpeedSlow=Slow\nMethodCaption=Method\nMethodSpin=Spin\n"
                        "MethodRandom=Random\nAllPictures=Every picture\n"
                        "B06=Show\nShowShuffle=Shuffle\nShowPanZoom=Pan and zoom\nCaptionMenu=Caption\n"
                        "CaptionNone=None\nCaptionName=Name\nCaptionDate=Date\nCaptionWords=Words\n"
                        "ShowEachScreen=Each screen\n"
                        "ShowOn=Show: %s\nShortShuffle=shuffle\nShortPanZoom=pan\n"
                        "ShortEachScreen=each screen\n"
                        "ShortCaptionName=name\nShortCaptionDate=date\nShortCaptionWords=words\n"
                        "WholeFolder=Whole folder\nPickCount=%s of %s\nPickTimeLeft=%s left\n"
                        "PickStopped=Stopped: %s of %s added\nNameTaken=Taken: %s\n"
                        "[ORDER]\nL01=Order\nB00=Move\nL05=Move the selected picture\nB04=Remove\n"
                        "L04=Remove it\nB03=Help\nL03=Get help\nB02=Back\nL02=Go back\n"
                        "L06=To &place:\nB06=Go\n"
                        "UpButton=Up one\nDownButton=Down one\nSortButton=Sort\nSortDate=By "
                        "date\nSortName=By name\nPlayButton=Play from here\nCaptionName=Own caption\n"
                        "CaptionHint=Own words\n"
                        "WordsNotShown=Not shown\n"));
        MakeFolder(PictureFolder());
    }

    // The project folder, as the definition page hands it over.
    QString Project() const { return projects_ / QStringLiteral("Birds/"); }
    QString PictureFolder() const { return Project() + QStringLiteral("ZANTO/"); }
    QString SeqFile() const { return PictureFolder() + QStringLiteral("ZANTO.SEQ"); }

    // The sequence file with CRLF line ends from lines joined by "\n".
    void WriteSequenceFile(const char *text) { WriteBytes(SeqFile(), CatalogText(text)); }
    QString Value(const QString &section, const QString &key) const {
        return ProfileFile(SeqFile()).ReadString(section, key, QStringLiteral("<none>"));
    }
    QStringList Keys(const QString &section) const { return ProfileFile(SeqFile()).ReadSection(section); }

    // A small plain bitmap.
    static void WriteBitmap(const QString &path, QColor color, QSize size = QSize(8, 6)) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        MakeFolder(path.left(path.lastIndexOf(QLatin1Char('/'))));
        ASSERT_TRUE(image.save(path, "BMP")) << path.toStdString();
    }

    // Starts the wizard; the sequence pages are opened on the project.
    Wizard &StartOnProject() { return StartWizard(); }

    // The texts of the boxes shown so far, in order.
    QStringList BoxTexts() const {
        QStringList texts;
        for (const BoxRequest &box : dialogs_.boxes)
            texts.append(box.text);
        return texts;
    }

    TempFolder projects_;
};

} // namespace zanto::test
