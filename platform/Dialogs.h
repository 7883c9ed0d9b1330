#pragma once
// Every box the wizard shows goes through one Dialogs service: message boxes, the picture-open
// dialog and the help viewer. The main block makes the Qt form (pages/QtDialogs) and hands it to the
// pages; tests hand them a scripted form that records each box and answers from a queue.
#include "WizError.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zanto {

enum class BoxIcon { None, Error, Warning, Information, Question };

enum BoxButton : unsigned {
    BoxNoButton = 0,
    BoxOk = 0x01,
    BoxCancel = 0x02,
    BoxAbort = 0x04,
    BoxRetry = 0x08,
    BoxIgnore = 0x10,
    BoxYes = 0x20,
    BoxNo = 0x40,
};

struct BoxRequest {
    QString caption;
    QString text;
    unsigned buttons = BoxOk; // BoxButton bits, shown in the order Ok, Yes, No, Abort, Retry, Ignore, Cancel
    BoxIcon icon = BoxIcon::None;
    BoxButton defaultButton = BoxNoButton; // BoxNoButton: the first button
    bool systemModal = false;
};

// A name filter of the picture-open dialog: its text and the patterns it shows, blank-separated.
struct PictureFilter {
    QString name;     // e.g. "All pictures"
    QString patterns; // e.g. "*.jpg *.png", matched without regard to case
};

// What the picture-open dialog asks for.
struct OpenPicturesRequest {
    QString title;
    QString folder;                   // folder to start in; empty: the current one
    QString filterName;               // e.g. "Bitmaps": the first filter, chosen when the dialog opens
    QString filterPattern;            // e.g. "*.BMP", matched without regard to case
    QList<PictureFilter> moreFilters; // offered after the first, in order
    // The caption of a button that takes the open folder itself (the caller gathers its pictures);
    // empty: no such button.
    QString wholeFolderText;
};

// The texts of the program's own windows and boxes, in the catalogue's language.
struct DialogTexts {
    // The program's title: the caption of the error report, the disk questions and the progress window.
    QString title = QString::fromLatin1(ApplicationTitle);
    QString helpTitle = QString::fromLatin1(ApplicationTitle) + QStringLiteral(" Help");
    // The error when the help file is missing; "%s" stands for its path.
    QString helpMissing = QStringLiteral("Cannot find the help file \"%s\"");
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    const DialogTexts &Texts() const { return texts_; }
    void SetTexts(DialogTexts texts) { texts_ = std::move(texts); }
    // Shows a modal box and returns the button chosen (BoxNoButton when closed otherwise).
    virtual BoxButton ShowBox(const BoxRequest &request) = 0;
    // Full paths of the chosen files (files only, when folders were chosen with them), or the open
    // folder alone when the whole-folder button was pressed; empty when cancelled.
    virtual QStringList OpenPictures(const OpenPicturesRequest &request) = 0;
    // Help viewer: the contents (top) of the help file, or a topic (anchor) in it.
    virtual void ShowHelpContents(const QString &helpFile) = 0;
    virtual void ShowHelpTopic(const QString &helpFile, const QString &topic) = 0;
    virtual void CloseHelp() = 0;

private:
    DialogTexts texts_;
};

// The system-modal yes/no question of the wizard.
BoxRequest YesNoQuestion(const QString &caption, const QString &question);

// The button a box answers with when nobody chooses: its default, else its safe answer (Cancel,
// No, Abort), else its first button. Never Yes unless Yes is the default.
BoxButton UnattendedAnswer(const BoxRequest &request);

} // namespace zanto
