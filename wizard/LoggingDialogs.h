#pragma once
// For automated runs without a person (ZANTOWIZ_DIALOG_LOG=FILE): every box is answered with its
// default button, or its safe answer (Cancel, No, Abort) when it has none, and written, one a line,
// to the file. The picture dialog is cancelled; help is not shown.
#include "Dialogs.h"

namespace zanto {

class LoggingDialogs : public Dialogs {
public:
    explicit LoggingDialogs(QString logFile) : logFile_(std::move(logFile)) {}
    BoxButton ShowBox(const BoxRequest &request) override;
    QStringList OpenPictures(const OpenPicturesRequest &request) override;
    void ShowHelpContents(const QString &helpFile) override;
    void ShowHelpTopic(const QString &helpFile, const QString &topic) override;
    void CloseHelp() override {}

private:
    void Log(const QString &line) const;
    QString logFile_;
};

} // namespace zanto
