/*
 * Turns boxes, picture requests and help calls into tab-separated log lines and answers without
 * waiting for input.
 */
#include "LoggingDialogs.h"

#include <QFile>

namespace zanto {

void LoggingDialogs::Log(const QString &line) const {
    // Opened anew for each line and closed on return, so earlier lines survive a later crash.
    QFile log(logFile_);
    // If the file cannot be opened the line is dropped, yet the caller still gets its answer.
    if (!log.open(QIODevice::Append))
        return;
    QString text = line;
    // Keeps a multi-line box text on one log line, since a real newline ends the entry.
    text.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    log.write(text.toUtf8() + '\n');
}

BoxButton LoggingDialogs::ShowBox(const BoxRequest &request) {
    Log(request.caption + QLatin1Char('\t') + request.text);
    return UnattendedAnswer(request);
}

QStringList LoggingDialogs::OpenPictures(const OpenPicturesRequest &request) {
    Log(QStringLiteral("OpenPictures\t") + request.title);
    return {};
}

void LoggingDialogs::ShowHelpContents(const QString &helpFile) {
    Log(QStringLiteral("Help\t") + helpFile);
}

void LoggingDialogs::ShowHelpTopic(const QString &helpFile, const QString &topic) {
    Log(QStringLiteral("Help\t") + helpFile + QLatin1Char('#') + topic);
}

} // namespace zanto
