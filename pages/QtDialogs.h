#pragma once
// The wizard's real dialogs: message boxes, the picture-open dialog with a preview, and the help
// viewer window (an HTML help file shown in a browser window of ours). Showing help for a help file
// that does not exist throws WizError naming it.
#include "Dialogs.h"

#include <QPointer>

class QTextBrowser;

namespace zanto {

class QtDialogs : public Dialogs {
public:
    QtDialogs();
    ~QtDialogs() override;

    BoxButton ShowBox(const BoxRequest &request) override;
    QStringList OpenPictures(const OpenPicturesRequest &request) override;
    void ShowHelpContents(const QString &helpFile) override;
    void ShowHelpTopic(const QString &helpFile, const QString &topic) override;
    void CloseHelp() override;
    // The help window's title, in the catalogue's language.
    void SetHelpTitle(const QString &title) { helpTitle_ = title; }

private:
    QTextBrowser &HelpWindow(const QString &helpFile);
    QPointer<QTextBrowser> help_;
    QString helpTitle_ = QStringLiteral("ZANTO Wizard Help");
};

// The error of the help viewer when the help file is missing.
QString HelpFileMissingText(const QString &helpFile);

} // namespace zanto
