/*
 * Carries the work common to the pages: loading the logo, laying out the window, filling in texts
 * from the catalogue, and handling keys, focus and closing. The constructor only builds and places
 * controls; FormCreate then loads the logo and LoadPageTexts gives the controls their captions by
 * tag. The logo and panel stay hidden until a resize event reaches FormResize. Clicks, resizing
 * and closing run through Handle, so that an error ends in a report instead of passing through
 * Qt's event loop. Closing asks the virtual FormClose for a CloseAction, and closeEvent carries it
 * out.
 */
#include "Template.h"

#include "Dialogs.h"
#include "FileSystem.h"
#include "FontUtil.h"
#include "Handler.h"
#include "PlainBitmap.h"
#include "ProfileFile.h"
#include "ReadOnlyFile.h"
#include "WizError.h"
#include "WizGlobals.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>

#include <future>
#include <vector>

namespace zanto {

namespace {
constexpr int PanelMargin = 16;
constexpr int RowGap = 12;
constexpr qint64 MaxLogoBytes = qint64(64) << 20;

// Reads and decodes the logo file; a null image with `error` set when it cannot. Only a regular
// file is read, so a pipe or a device in its place cannot hold up the start. A plain bitmap is read
// without Qt's image readers, whose first use costs more than the decoding itself.
QImage DecodeLogo(const QString &path, QString &error) {
    // A read that yields nothing becomes an empty array, so the failure surfaces below as a null
    // image with the reader's error text.
    QByteArray bytes = ReadRegularFile(path, MaxLogoBytes).value_or(QByteArray());
    if (QImage plain = DecodePlainBitmap(bytes); !plain.isNull())
        return plain;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull())
        error = reader.errorString();
    return image;
}

// The logo read ahead, on a thread of its own, while the program starts.
struct LogoPrefetch {
    QString path;
    // Holds a QImage because a QPixmap may not be made outside the user-interface thread. A future
    // from std::async also waits in its destructor, so program end waits for a read still under
    // way.
    std::future<QImage> image;
};

LogoPrefetch &Prefetched() {
    static LogoPrefetch prefetch;
    return prefetch;
}

// Every page shows the same logo: it is decoded once and shared while the file stays the same.
QPixmap LoadLogo(const QString &path, const QString &failedText) {
    static QString cachedKey;
    static QPixmap cached;
    const QFileInfo file(path);
    // Path, size and modification time together stand for the file's content; a change in one of
    // them makes the next page load the logo again.
    const QString key =
        QStringLiteral("%1|%2|%3").arg(path).arg(file.size()).arg(file.lastModified().toMSecsSinceEpoch());
    if (key == cachedKey && !cached.isNull())
        return cached;
    QImage image;
    // get() waits for the thread if it is still decoding and leaves the future invalid, so the
    // prefetched image is used at most once. Later loads come from the cache or from DecodeLogo.
    if (Prefetched().path == path && Prefetched().image.valid())
        image = Prefetched().image.get();
    QString error;
    if (image.isNull()) // read again, whatever its format, to name the failure
        image = DecodeLogo(path, error);
    if (image.isNull())
        throw WizError(FillPlaceholders(failedText, {path, error}));
    cached = QPixmap::fromImage(image);
    cachedKey = key;
    return cached;
}

int HalfDifference(int outer, int inner) {
    // The subtraction is done in 64 bits so that it cannot overflow. A window 800 wide with a logo
    // 1024 wide gives -112, so the logo overhangs equally on both sides; a difference of -3 gives
    // -1.
    const long long diff = static_cast<long long>(outer) - inner;
    return static_cast<int>(diff / 2); // halves toward zero
}
} // namespace

void PrefetchLogo(const QString &path) {
    Prefetched().path = path;
    // The async policy forces a real thread; a deferred task would run only at get() and gain
    // nothing. The path is captured by copy because the caller's string may be gone by then.
    Prefetched().image = std::async(std::launch::async, [path] {
        return DecodePlainBitmap(ReadRegularFile(path, MaxLogoBytes).value_or(QByteArray()));
    });
}

TFormTemplate::TFormTemplate(Navigator &navigator, WizGlobals &globals, const QString &windowClass,
                             int pageNumber)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), navigator_(navigator), globals_(globals),
      ImageZanto(new QLabel(this)), PanelContainer(new QFrame(this)),
      SpeedButtonExit(new SpeedButton("SpeedButtonExit", 2, PanelContainer)),
      SpeedButtonHelp(new SpeedButton("SpeedButtonHelp", 3, PanelContainer)),
      LabelTitle(new PageLabel("LabelTitle", 1, PanelContainer)),
      LabelExit(new PageLabel("LabelExit", 2, PanelContainer)),
      LabelHelp(new PageLabel("LabelHelp", 3, PanelContainer)), pageNumber_(pageNumber) {
    setObjectName(windowClass);
    setWindowTitle(QString::fromLatin1(ApplicationTitle));
    // A closed page is only hidden, so the same object can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    ImageZanto->setObjectName("ImageZanto");
    ImageZanto->hide();

    PanelContainer->setObjectName("PanelContainer");
    PanelContainer->setFrameShape(QFrame::NoFrame);
    PanelContainer->setFixedSize(PanelWidth, PanelHeight);
    PanelContainer->setAutoFillBackground(true);
    QPalette panel = PanelContainer->palette();
    panel.setColor(QPalette::Window, ColorFromRgbValue(PanelColor));
    PanelContainer->setPalette(panel);
    PanelContainer->hide();

    LabelTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LabelTitle->setGeometry(0, 8, PanelWidth, 40);
    PlaceRow(SpeedButtonExit, LabelExit, PanelHeight - PanelMargin - ButtonHeight);
    PlaceRow(SpeedButtonHelp, LabelHelp, PanelHeight - PanelMargin - 2 * ButtonHeight - RowGap);

    // The handlers are virtual, so a click reaches the override of the derived page even though
    // the connection is made here.
    OnClick(SpeedButtonExit, &TFormTemplate::SpeedButtonExitClick);
    OnClick(SpeedButtonHelp, &TFormTemplate::SpeedButtonHelpClick);
}

void TFormTemplate::PlaceRow(SpeedButton *button, PageLabel *label, int y) {
    button->setGeometry(PanelMargin, y, ButtonWidth, ButtonHeight);
    if (label) {
        // The label starts at 16 + 125 + 32 = 173 and ends at 466, inside the panel's 483. The
        // link set next lets LoadPageTexts describe the button with the label's text.
        label->setGeometry(PanelMargin + ButtonWidth + 2 * PanelMargin, y, LabelWidth, LabelHeight);
        label->SetLabelFor(button);
    }
}

void TFormTemplate::FormCreate() {
    setWindowTitle(globals_.MsgTitle.isEmpty() ? QString::fromLatin1(ApplicationTitle) : globals_.MsgTitle);
    ApplyFont(*this, globals_.DefaultFont);
    // Throws when the logo cannot be loaded, before anything is laid out. LayoutPage needs the
    // label already resized to the logo, since it centres by that size.
    const QPixmap logo = LoadLogo(globals_.LogoPath(), globals_.MsgCantLoadPicture);
    ImageZanto->setPixmap(logo);
    ImageZanto->resize(logo.size());
    LayoutPage();
}

void TFormTemplate::LayoutPage() {
    const int dx = HalfDifference(width(), ImageZanto->width());
    const int dy = HalfDifference(height(), ImageZanto->height());
    ImageZanto->move(dx, dy);
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && pos() != QPoint(0, 0))
        move(0, 0);
    // The panel keeps a fixed offset from the logo's corner, not the window's, so the two move
    // together.
    PanelContainer->move(dx + PanelOffsetX, dy + PanelOffsetY);
}

void TFormTemplate::LoadPageTexts(const QString &section) {
    const QString catalog = globals_.CatalogPath();
    if (!RegularFileExists(catalog)) {
        BoxRequest box;
        box.caption = QStringLiteral("Error!");
        box.text = QStringLiteral("File \"%1\"\rNot found!").arg(catalog);
        box.buttons = BoxOk;
        box.icon = BoxIcon::None;
        globals_.dialogs.ShowBox(box);
        throw ProgramExit{1};
    }
    ProfileFile texts(catalog);
    HelpTopics.clear();
    // The list is filled from key 1 upwards, so topic n is found at index n - 1.
    const int topics = LastListPosition(
        texts, QStringLiteral("HELP"), texts.ReadInteger(QStringLiteral("HELP"), QStringLiteral("Items"), 0));
    for (int i = 1; i <= topics; ++i)
        HelpTopics.append(texts.ReadString(QStringLiteral("HELP"), TwoDigits(i), QStringLiteral("?")));

    // Every caption is read and its drawing prepared before the first is set: setting a text starts
    // the accessibility bridge, which waits for the session bus (connected on a thread meanwhile).
    struct Caption {
        QWidget *control;
        QString text;
        // A reference, not a copy: it must be bound to a font that outlives the list, as those in
        // globals_ do.
        const FontDescription &font;
    };
    std::vector<Caption> captions;
    for (SpeedButton *button : findChildren<SpeedButton *>()) {
        const QString key = QStringLiteral("B") + TwoDigits(button->Tag());
        captions.push_back({button, PipeToLineBreak(texts.ReadString(section, key, QStringLiteral("B ?"))),
                            globals_.ButtonFont});
    }
    for (PageLabel *label : findChildren<PageLabel *>()) {
        const QString key = QStringLiteral("L") + TwoDigits(label->Tag());
        captions.push_back({label, PipeToLineBreak(texts.ReadString(section, key, QStringLiteral("L ?"))),
                            label->Tag() == 1 ? globals_.TitleFont : globals_.LabelFont});
    }
    for (const Caption &caption : captions)
        PrepareTextDrawing(ToQFont(caption.font), caption.text);

    // Buttons were collected before labels, so a button is first described by its own caption and
    // then by its label's text. The last argument is false for that second call, and true for a
    // control such as a field, which has no caption of its own.
    for (const Caption &caption : captions) {
        ApplyFont(*caption.control, caption.font);
        if (auto *button = qobject_cast<SpeedButton *>(caption.control)) {
            button->setText(caption.text);
            DescribeControl(*button, caption.text, true);
        } else if (auto *label = qobject_cast<PageLabel *>(caption.control)) {
            // Keeps Qt from reading markup into a catalogue text.
            label->setTextFormat(Qt::PlainText);
            label->setText(caption.text);
            if (QWidget *control = label->LabelFor())
                DescribeControl(*control, caption.text, qobject_cast<SpeedButton *>(control) == nullptr);
        }
    }
    // The title's height follows its text.
    LabelTitle->resize(PanelWidth, std::max(LabelTitle->heightForWidth(PanelWidth), 20));
}

void TFormTemplate::FormResize() {
    LayoutPage();
    ImageZanto->show();
    PanelContainer->show();
    raise();
}

void TFormTemplate::FormClose(CloseAction &action) {
    hide();
    action = CloseAction::Free;
    globals_.dialogs.CloseHelp();
}

void TFormTemplate::SpeedButtonExitClick() {
    QCoreApplication::quit();
}

void TFormTemplate::SpeedButtonHelpClick() {
    const QString helpFile = globals_.HelpFilePath();
    // Page numbers count from 1. With five topics, page 5 opens index 4, while 0 or 6 opens the
    // contents instead.
    if (pageNumber_ <= 0 || pageNumber_ > HelpTopics.size()) {
        globals_.dialogs.ShowHelpContents(helpFile);
        return;
    }
    globals_.dialogs.ShowHelpTopic(helpFile, HelpTopics.at(pageNumber_ - 1));
}

void TFormTemplate::ShowPage() {
    // Without a window manager a maximised state alone does not size the window: cover the screen.
    if (QScreen *display = screen())
        setGeometry(display->availableGeometry());
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    show();
    raise();
    activateWindow();
    // A page is worked by keyboard from the moment it opens: the focused control shows its mark
    // at once, not only after the first Tab.
    setAttribute(Qt::WA_KeyboardFocusChange, true);
    // A page shown again keeps the control it was left on. The test has to follow show(), because
    // children of a hidden window do not count as visible.
    const QWidget *focused = focusWidget();
    if (focused == nullptr || !focused->isVisible() || !focused->isEnabled()) {
        if (QWidget *first = FirstFocus())
            first->setFocus(Qt::TabFocusReason);
    }
}

QWidget *TFormTemplate::FirstFocus() {
    // The focus chain is a ring, so coming back to the page itself means that no control
    // qualified.
    for (QWidget *next = nextInFocusChain(); next != nullptr && next != this;
         next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled() &&
            isAncestorOf(next))
            return next;
    }
    return nullptr;
}

void TFormTemplate::ReturnTo(TFormTemplate *page) {
    // The other page is shown first: if that throws, this one is still on screen. A null page only
    // hides this one.
    if (page)
        page->ShowPage();
    hide();
}

void TFormTemplate::ReturnToStart() {
    navigator_.ShowStart();
    hide();
}

bool TFormTemplate::Handle(const std::function<void()> &handler) {
    return RunHandler(globals_.dialogs, handler);
}

void TFormTemplate::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    Handle([this] { FormResize(); });
}

void TFormTemplate::keyPressEvent(QKeyEvent *event) {
    // Enter on the numeric keypad arrives with the keypad modifier, which would otherwise fail the
    // test for no modifiers.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (modifiers == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        auto *button = qobject_cast<QAbstractButton *>(focusWidget());
        if (button && isAncestorOf(button) && button->isEnabled()) {
            button->click();
            return;
        }
    } else if (modifiers == Qt::NoModifier && key == Qt::Key_Escape && !navigator_.IsMainWindow(this)) {
        SpeedButtonExit->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormTemplate::closeEvent(QCloseEvent *event) {
    CloseAction action = CloseAction::Hide;
    // A close handler that ends with an error keeps the page as it was.
    if (!Handle([this, &action] { FormClose(action); }))
        action = CloseAction::None;
    switch (action) {
    case CloseAction::None:
        // Ignoring the event stops Qt from hiding the window; a FormClose that answers None hides
        // the page itself if it is to go.
        event->ignore();
        break;
    case CloseAction::Hide:
        event->accept();
        break;
    case CloseAction::Free:
        event->accept();
        // Releasing the main window ends the program.
        if (navigator_.IsMainWindow(this))
            QCoreApplication::quit();
        break;
    }
}

} // namespace zanto
