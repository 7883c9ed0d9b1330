// The wizard's own pages and dialogs, started at the sequence action page of one project, for the
// process tests under a real X server. It stands in for the definition page, which opens the
// sequence pages: commands on standard input do what its buttons do.
//
//   SequencePagesDriver PROGRAMFILE PROJECTFOLDER SEQUENCE EVENTLOG
//
// Commands, one a line: "open" (the definition page's edit button: the sequence action page
// opens), "play" (its play button: the project's saver starts, written to EVENTLOG as "saver PID"),
// "shot FILE" (the screen into a PNG file), "quit". Each top-level window shown, hidden or made the
// active window (the one keys go to) is written to EVENTLOG as "show CLASS OBJECTNAME", "hide ..." or
// "active ...", a page's panel disabled or enabled again (while it works) as "disabled PAGE" or
// "enabled PAGE", and each command done as "done COMMAND", so a script can wait for them.
#include "Define.h"
#include "Drives.h"
#include "FileSystem.h"
#include "PictureChild.h"
#include "QtDialogs.h"
#include "SaverStore.h"
#include "SelAction.h"
#include "WizApplication.h"
#include "WizError.h"
#include "WizGlobals.h"
#include "Wizard.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {

class EventLog : public QObject {
public:
    explicit EventLog(const QString &path) : file_(path) {
        file_.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    void Write(const QString &line) {
        file_.write(line.toUtf8() + '\n');
        file_.flush();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *widget = qobject_cast<QWidget *>(watched);
        // A page's panel is disabled while the page works (pictures coming in) and takes no keys.
        if (event->type() == QEvent::EnabledChange && widget != nullptr &&
            widget->objectName() == QLatin1String("PanelContainer"))
            Write(QStringLiteral("%1 %2").arg(widget->isEnabled() ? QStringLiteral("enabled")
                                                                  : QStringLiteral("disabled"),
                                              widget->window()->objectName()));
        const char *what = event->type() == QEvent::Show             ? "show"
                           : event->type() == QEvent::Hide           ? "hide"
                           : event->type() == QEvent::WindowActivate ? "active"
                                                                     : nullptr;
        if (what != nullptr && widget != nullptr && widget->isWindow())
            Write(QStringLiteral("%1 %2 %3")
                      .arg(QLatin1String(what),
                           QString::fromLatin1(widget->metaObject()->className())
                               .section(QStringLiteral("::"), -1),
                           widget->objectName()));
        return false;
    }

private:
    QFile file_;
};

} // namespace

int main(int argc, char **argv) {
    using namespace zanto;
    // The picture dialog's preview decodes in this program started again, as in the wizard.
    if (const std::optional<int> code = zanto::ServePictureDecodeIfAsked(argc, argv))
        return *code;
    if (argc != 5) {
        std::fputs("usage: SequencePagesDriver PROGRAMFILE PROJECTFOLDER SEQUENCE EVENTLOG\n", stderr);
        return 2;
    }
    WizApplication app(argc, argv);
    const QString programFile = QString::fromLocal8Bit(argv[1]);
    const QString project = WithTrailingSeparator(QString::fromLocal8Bit(argv[2]));
    const QString sequence = QString::fromLocal8Bit(argv[3]);
    EventLog log(QString::fromLocal8Bit(argv[4]));
    app.installEventFilter(&log);

    QtDialogs dialogs;
    SystemDrives drives;
    WizGlobals globals(dialogs, drives);
    WizGlobalsInit(globals, programFile, {}, ScreenPixelsPerInch());
    Wizard wizard(globals);
    try {
        wizard.CreatePages();
    } catch (const ProgramExit &exit) {
        return exit.code;
    }

    const auto run = [&](const QString &line) {
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const QString argument = line.section(QLatin1Char(' '), 1);
        if (command == QLatin1String("open")) {
            wizard.FormSelAction->OpenSequence(project, sequence);
            wizard.FormDefine->hide();
        } else if (command == QLatin1String("play")) {
            qint64 saver = 0;
            StartPreview(project, &saver);
            log.Write(QStringLiteral("saver %1").arg(saver));
        } else if (command == QLatin1String("shot"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(argument, "PNG");
        else if (command == QLatin1String("quit"))
            QCoreApplication::exit(0); // no close requests: the pages would refuse them
        log.Write(QStringLiteral("done ") + command);
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[512];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, n);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromLocal8Bit(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty())
                run(line);
        }
    });
    wizard.FormSelAction->OpenSequence(project, sequence);
    return app.exec();
}
