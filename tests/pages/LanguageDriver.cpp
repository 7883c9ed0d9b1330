// The wizard's pages and real dialogs in the catalogue's language, for the process test under a real
// X server: it opens a delete question, the picture dialog and the help, reads their texts from Qt's
// object tree and writes them to REPORT, one "name=text" a line. With SHOTS set, the screen is saved
// there as PNG files while each of them, and the start, definition and target folder pages, show.
//
//   LanguageDriver PROGRAMFILE PROJECT SEQUENCE REPORT [SHOTS]
#include "Define.h"
#include "DirSel.h"
#include "Drives.h"
#include "Edit.h"
#include "FileSystem.h"
#include "PictureChild.h"
#include "QtDialogs.h"
#include "SaverStore.h"
#include "Starting.h"
#include "WizApplication.h"
#include "WizError.h"
#include "WizGlobals.h"
#include "Wizard.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace zanto;

// The files the dialog lists, and whether every name, size, type and date reads whole beside the
// preview: "files|yes" or "files|no: why".
QString DetailsReadWhole(QFileDialog &dialog) {
    // "treeView" is the object name Qt gives the details view of its own widget-based file dialog.
    // A native dialog has no such child and would end in the "no" below.
    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *preview = dialog.findChild<QWidget *>(QStringLiteral("PicturePreview"));
    // This early answer keeps the "files|verdict" form with an empty list, so a caller can still
    // test for the ending "|yes".
    if (details == nullptr || preview == nullptr || !details->isVisible())
        return QStringLiteral("|no: no details view or preview");
    // The root index is the folder on show, so the rows counted under it are that folder's direct
    // entries.
    const QModelIndex root = details->rootIndex();
    QStringList files;
    for (int row = 0; row < details->model()->rowCount(root); ++row)
        files << details->model()->index(row, 0, root).data().toString();
    QStringList faults;
    int used = 0;
    // The room a column's widest cell (icon and margins included) or its heading asks for.
    for (int column = 0; column < 4; ++column) {
        // The heading sets the lower limit, then each cell may raise it. With a heading that needs
        // 60 and cells that need 45 and 140, widest ends at 140.
        int widest = details->header()->sectionSizeHint(column);
        for (int row = 0; row < details->model()->rowCount(root); ++row) {
            const QModelIndex cell = details->model()->index(row, column, root);
            // The delegate measures with the font and style of the viewport. The icon size has to
            // be set by hand, or the name column would be measured without the room its icon
            // takes.
            QStyleOptionViewItem option;
            option.initFrom(details->viewport());
            option.decorationSize = details->iconSize();
            widest = std::max(widest, details->itemDelegateForIndex(cell)->sizeHint(option, cell).width());
        }
        const int width = details->header()->sectionSize(column);
        if (width < widest)
            faults << QStringLiteral("column %1 is %2 wide, needs %3").arg(column).arg(width).arg(widest);
        used += width;
    }
    // Columns can each be wide enough and still run out of the view together, which would hide the
    // last ones behind a horizontal scroll bar.
    if (used > details->viewport()->width())
        faults
            << QStringLiteral("columns %1 wide in a view of %2").arg(used).arg(details->viewport()->width());
    // Both positions are mapped to the dialog because the two widgets need not share a parent. A
    // view from x 10 that is 500 wide ends at 510: a preview at 510 passes, one at 505 is a fault.
    if (preview->mapTo(&dialog, QPoint(0, 0)).x() < details->mapTo(&dialog, QPoint(details->width(), 0)).x())
        faults << QStringLiteral("the preview covers the view");
    return files.join(QLatin1Char(',')) + QLatin1Char('|') +
           (faults.isEmpty() ? QStringLiteral("yes")
                             : QStringLiteral("no: ") + faults.join(QStringLiteral("; ")));
}

// Walks one Wizard through its pages. Write and Shot record what is there, WhileModal serves
// windows whose opening call blocks, and WaitUntil those whose opening call returns at once. The
// wizard and the globals are held by reference and must outlive the driver.
class Driver {
public:
    Driver(Wizard &wizard, WizGlobals &globals, const QString &report, QString shots)
        : wizard_(wizard), globals_(globals), report_(report), shots_(std::move(shots)) {
        // Truncating empties a report left by an earlier run, so an old "done" line cannot pass
        // for a new one.
        report_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }

    // Line breaks in the text become "|", because the reader takes one entry a line: "a\nb" is
    // written as "a|b". The flush after each entry keeps what was read so far in the file if a
    // later step hangs and the process is killed.
    void Write(const QString &name, const QString &text) {
        report_.write(
            (name + QLatin1Char('=') + QString(text).replace(QLatin1Char('\n'), QLatin1Char('|'))).toUtf8() +
            '\n');
        report_.flush();
    }
    void Shot(const QString &name) {
        if (shots_.isEmpty())
            return;
        // Pending paint events are handled first so that the window's current content is drawn.
        // Window 0 stands for the whole screen, and save makes no folder, so the SHOTS folder has
        // to exist already.
        QCoreApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots_ + QLatin1Char('/') + name + ".png",
                                                             "PNG");
    }
    // Runs `inspect` on the modal window once it is on the screen and `ready` holds for it (at most
    // ten seconds), while `open` waits in it.
    void WhileModal(const std::function<void()> &open, const std::function<bool(QWidget &)> &ready,
                    const std::function<void(QWidget &)> &inspect) {
        // The timer has to run before open() is called, because open() does not return while the
        // window is up. Its ticks are delivered by the window's own nested event loop.
        auto *look = new QTimer;
        const QDeadlineTimer deadline(10000);
        QObject::connect(look, &QTimer::timeout, [look, ready, inspect, deadline] {
            QWidget *modal = QApplication::activeModalWidget();
            // The deadline replaces only the ready condition: after ten seconds an unready window
            // is inspected all the same, so its state gets into the report. Without a modal window
            // on the screen the timer goes on looking.
            if (modal == nullptr || !OnScreen(modal) || (!ready(*modal) && !deadline.hasExpired()))
                return;
            // Stopped before inspect runs, since Shot handles events inside it and another tick
            // would start a second inspection. deleteLater is used because this code runs within
            // the timer's own signal.
            look->stop();
            look->deleteLater();
            inspect(*modal);
        });
        look->start(20);
        // Returns once the window is closed, so inspect has to close it or Run stays here.
        open();
    }

    // The entry names written here are the keys the process test looks up. Run needs a running
    // application and leaves by the last Write, so "done" appears only after every step before it
    // has returned.
    void Run(const QString &project, const QString &sequence) {
        wizard_.FormStarting->ShowPage();
        WaitUntilOnScreen(wizard_.FormStarting);
        Shot(QStringLiteral("start"));

        WhileModal(
            [this] {
                // AskDelete returns after the inspection below has rejected the box, so this entry
                // follows boxButtons and boxDefault in the report.
                Write(QStringLiteral("deleteAnswer"),
                      globals_.AskDelete(globals_.MsgSure, globals_.MsgDel) ? "yes" : "no");
            },
            [](QWidget &) { return true; },
            [this](QWidget &modal) {
                // The cast is unchecked and relies on AskDelete being the one call that can have a
                // modal window open at this point.
                auto &box = static_cast<QMessageBox &>(modal);
                QStringList buttons;
                for (QAbstractButton *button : box.buttons())
                    buttons << button->text();
                Write(QStringLiteral("boxButtons"), buttons.join(QLatin1Char(',')));
                // A box without a default button gives an empty text here, which the reader can
                // tell from any button's name.
                Write(QStringLiteral("boxDefault"),
                      box.defaultButton() ? box.defaultButton()->text() : QString());
                Shot(QStringLiteral("question"));
                // Ends the box as Escape would, without pressing Yes, and lets AskDelete return.
                box.reject();
            });

        // OpenSaver takes the saver's folder name and not its path: a project ".../Vogel/" is
        // passed as "Vogel". OpenSequence further down takes the whole path with its trailing
        // separator.
        wizard_.FormDefine->OpenSaver(wizard_.FormStarting, QDir(project).dirName());
        WaitUntilOnScreen(wizard_.FormDefine);
        Write(QStringLiteral("defineTitle"), wizard_.FormDefine->findChild<QLabel *>("LabelTitle")->text());
        Shot(QStringLiteral("define"));

        wizard_.FormEdit->OpenSequence(WithTrailingSeparator(project), sequence);
        WaitUntilOnScreen(wizard_.FormEdit);
        WhileModal(
            [this] { wizard_.FormEdit->findChild<QAbstractButton *>("SpeedButtonBrowseBMP")->click(); },
            // The folder listed and its columns fitted to it.
            [](QWidget &modal) {
                // Tried again at each tick, because Qt's file model fills the list in the
                // background and the column widths change with it.
                return DetailsReadWhole(static_cast<QFileDialog &>(modal)).endsWith(QLatin1String("|yes"));
            },
            [this](QWidget &modal) {
                auto &dialog = static_cast<QFileDialog &>(modal);
                QStringList labels;
                // These are object names inside Qt's own file dialog, as is fileTypeCombo below.
                // They are looked up without a null check, so the dialog has to be the
                // widget-based one.
                for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                    labels << dialog.findChild<QLabel *>(name)->text();
                Write(QStringLiteral("dialogLabels"), labels.join(QLatin1Char(',')));
                QStringList buttons;
                for (QAbstractButton *button : dialog.findChild<QDialogButtonBox *>("buttonBox")->buttons())
                    buttons << button->text();
                Write(QStringLiteral("dialogButtons"), buttons.join(QLatin1Char(',')));
                Write(QStringLiteral("dialogFilter"),
                      dialog.findChild<QComboBox *>("fileTypeCombo")->currentText());
                Write(QStringLiteral("dialogFolder"), dialog.directory().absolutePath());
                // Measured anew, so if the wait ran out the report holds the reasons, such as a
                // column too narrow, and not just a failure.
                Write(QStringLiteral("dialogDetails"), DetailsReadWhole(dialog));
                Shot(QStringLiteral("picture-dialog"));
                dialog.reject();
            });
        wizard_.FormEdit->hide();

        wizard_.FormStarting->findChild<QAbstractButton *>("SpeedButtonHelp")->click();
        // The help button's click returns while its window stays open, so the wait comes after the
        // click and WhileModal is not needed.
        WaitUntil([] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::any_of(windows.begin(), windows.end(), [](QWidget *window) {
                return qobject_cast<QTextBrowser *>(window) && OnScreen(window);
            });
        });
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *help = qobject_cast<QTextBrowser *>(window);
            // The list of top-level widgets includes hidden ones. If no help window came up,
            // neither help entry is written and the test finds them empty.
            if (help == nullptr || !help->isVisible())
                continue;
            Write(QStringLiteral("helpTitle"), help->windowTitle());
            Write(QStringLiteral("helpHeading"),
                  help->document()->toPlainText().section(QLatin1Char('\n'), 0, 0));
        }
        Shot(QStringLiteral("help"));
        // Closed before the next page is shown, so the help window cannot cover it in the
        // screenshot.
        globals_.dialogs.CloseHelp();

        wizard_.FormDirSelect->OpenFor();
        WaitUntilOnScreen(wizard_.FormDirSelect);
        Shot(QStringLiteral("target-folder"));
        Write(QStringLiteral("done"), QStringLiteral("yes"));
    }

private:
    // isVisible turns true as soon as show() is called, before the X server has put the window up.
    // The handle is null until a native window exists, and isExposed tells that it is really
    // showing, which a screenshot needs.
    static bool OnScreen(QWidget *window) {
        return window->isVisible() && window->windowHandle() != nullptr &&
               window->windowHandle()->isExposed();
    }
    // Lets the events run until `done` holds, at most ten seconds.
    static void WaitUntil(const std::function<bool()> &done) {
        // Running out of time is not reported to the caller; Run goes on and the gap shows in the
        // report. The condition is tested first, so one that already holds costs no wait.
        const QDeadlineTimer deadline(10000);
        while (!done() && !deadline.hasExpired()) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    static void WaitUntilOnScreen(QWidget *window) {
        WaitUntil([window] { return OnScreen(window); });
    }

    Wizard &wizard_;
    WizGlobals &globals_;
    QFile report_;
    QString shots_;
};

} // namespace

int main(int argc, char **argv) {
    // The picture dialog's preview decodes in this program started again, as in the wizard.
    if (const std::optional<int> code = zanto::ServePictureDecodeIfAsked(argc, argv))
        return *code;
    // Five counts the program's own name and the four required arguments.
    if (argc < 5) {
        std::fputs("usage: LanguageDriver PROGRAMFILE PROJECT SEQUENCE REPORT [SHOTS]\n", stderr);
        return 2;
    }
    WizApplication app(argc, argv);
    const QString programFile = QString::fromLocal8Bit(argv[1]);
    QtDialogs dialogs;
    SystemDrives drives;
    WizGlobals globals(dialogs, drives);
    // Fills in globals.Language, so it has to come before SpeakLanguage. A missing Qt translation
    // is only noted on stderr, and the run goes on.
    WizGlobalsInit(globals, programFile, {}, ScreenPixelsPerInch());
    if (!app.SpeakLanguage(globals.Language))
        std::fputs("LanguageDriver: no Qt translation for the catalogue's language\n", stderr);
    Wizard wizard(globals);
    try {
        // CreatePages may ask to end the program by throwing ProgramExit. The event loop is not
        // running yet, so the code is returned from main.
        wizard.CreatePages();
    } catch (const ProgramExit &exit) {
        return exit.code;
    }
    Driver driver(wizard, globals, QString::fromLocal8Bit(argv[4]),
                  argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString());
    // Run starts from the event loop, since QCoreApplication::exit has no effect before exec. The
    // captured locals stay alive because main waits in exec.
    QTimer::singleShot(0, [&] {
        driver.Run(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        QCoreApplication::exit(0);
    });
    return app.exec();
}
