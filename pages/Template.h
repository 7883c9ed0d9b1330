#pragma once
// The frame every page shares: a borderless maximised black window, the logo centred on it, a light
// panel over the logo that carries the page's buttons and labels, a title, Help and Quit.
//
// Creation is two-step: the constructor builds the controls; FormCreate (run when the pages are made)
// does the template's work (help file, font, logo, layout) and each page's own, and may throw:
// WizError when the logo cannot be loaded (that page's creation stops), ProgramExit(1) when the
// catalogue is missing. Every handler runs inside Handle, the page's error wrapper.
// User-interface thread only.
#include "Controls.h"
#include "Navigator.h"
#include "WizGlobals.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace zanto {

enum class CloseAction { None, Hide, Free };

inline constexpr int PanelWidth = 483;
inline constexpr int PanelHeight = 365;
inline constexpr int PanelColor = 0xFFFF80; // 0x00BBGGRR: red 128, green 255, blue 255
inline constexpr int ButtonWidth = 125;
inline constexpr int ButtonHeight = 45;
inline constexpr int LabelWidth = 293;
inline constexpr int LabelHeight = 45;

// Starts reading the logo at `path` on a thread of its own, so that the first page finds it ready
// when it is a plain bitmap (any other is read when the page loads it). The thread makes no Qt
// object, so it may start before the application object.
void PrefetchLogo(const QString &path);

class TFormTemplate : public QWidget {
    Q_OBJECT
public:
    // `windowClass` names the page's window (its objectName); `pageNumber` selects its help topic.
    TFormTemplate(Navigator &navigator, WizGlobals &globals, const QString &windowClass, int pageNumber);

    virtual void FormCreate();
    virtual void FormResize();
    virtual void FormClose(CloseAction &action);
    virtual void SpeedButtonExitClick();
    virtual void SpeedButtonHelpClick();

    void LoadPageTexts(const QString &section);
    void LayoutPage();

    // Shows the page maximised and in front, its focused control marked; a page without one yet
    // focuses FirstFocus.
    void ShowPage();
    int PageNumber() const { return pageNumber_; }

    // Runs one handler of this page; an error ends it and shows the error report. False then.
    bool Handle(const std::function<void()> &handler);

    QStringList HelpTopics;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Enter presses the focused button; Escape does what the exit button does (the start page,
    // whose exit button ends the program, is not left by a stray Escape).
    void keyPressEvent(QKeyEvent *event) override;
    // The control a page focuses when it opens without a focused control: the first in Tab order.
    virtual QWidget *FirstFocus();
    // Places a button at the left of the panel and its label to its right, at height y.
    void PlaceRow(SpeedButton *button, PageLabel *label, int y);
    // Leaves this page for another: shows that one, hides this one.
    void ReturnTo(TFormTemplate *page);
    // Leaves this page for the start page.
    void ReturnToStart();
    // Runs a handler of this page, inside Handle, whenever the button is clicked.
    template <typename Page> void OnClick(QAbstractButton *button, void (Page::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { Handle([this, handler] { (static_cast<Page *>(this)->*handler)(); }); });
    }

    Navigator &navigator_;
    WizGlobals &globals_;
    QLabel *ImageZanto;
    QFrame *PanelContainer;
    SpeedButton *SpeedButtonExit;
    SpeedButton *SpeedButtonHelp;
    PageLabel *LabelTitle;
    PageLabel *LabelExit;
    PageLabel *LabelHelp;

private:
    int pageNumber_;
};

} // namespace zanto
