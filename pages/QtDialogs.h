#pragma once
// The wizard's real dialogs: message boxes, the picture-open dialog with a preview, and the help
// viewer window (an HTML help file shown in a browser window of ours). Showing help for a help file
// that does not exist throws WizError naming it, in the text of Texts().helpMissing.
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

private:
    QTextBrowser &HelpWindow(const QString &helpFile);
    QPointer<QTextBrowser> help_;
};

} // namespace zanto
