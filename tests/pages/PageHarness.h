#pragma once
// What every page test needs: a temporary program folder with a catalogue and a logo, the program's
// state made for it with scripted dialogs and simulated drives, and helpers to act on controls by name.
#include "RecordingNavigator.h"
#include "Template.h"
#include "TestDoubles.h"
#include "TestSupport.h"
#include "WizGlobals.h"
#include "Wizard.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace zanto::test {

// Catalogue text with CRLF line ends from lines joined by "\n".
QByteArray CatalogText(const char *text);

class PageTest : public ::testing::Test {
protected:
    PageTest();
    ~PageTest() override;

    // The program file in the temporary program folder (its catalogue, settings and logo lie beside).
    QString ProgramFile() const { return folder_ / QStringLiteral("ZANTOWiz"); }
    QString ProgramFolder() const { return folder_.Path(); }

    void WriteCatalog(const QByteArray &text);
    void RemoveCatalog();
    void WriteLogo(QSize size);
    void RemoveLogo();
    // Initialises the program-wide state for the program folder (as at start-up).
    void InitGlobals(const QStringList &arguments = {});
    // Initialises the state and creates every page, as the program does.
    Wizard &StartWizard();
    // Initialises the state and makes one page alone, created as the program creates it; what it
    // asks of other pages goes to the recording navigator.
    template <typename Page> Page &MakeAlone() {
        InitGlobals();
        auto page = std::make_unique<Page>(navigator_, globals_);
        Page &made = *page;
        alone_ = std::move(page);
        made.FormCreate();
        return made;
    }

    ScriptedDialogs &Dialogs() { return dialogs_; }
    WizGlobals &Globals() { return globals_; }

    template <typename Widget> static Widget *Find(QWidget &page, const char *name) {
        auto *widget = page.findChild<Widget *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << "no control " << name;
        return widget;
    }
    static void Click(QWidget &page, const char *buttonName);
    static void TypeInto(QWidget &page, const char *fieldName, const QString &text);
    static QString TextOf(QWidget &page, const char *controlName);
    // The name a screen reader gives a control, and the focusable control a screen reader finds by it.
    static QString AccessibleName(QWidget &control);
    static QWidget *FindByAccessibleName(QWidget &page, const QString &name);

    TempFolder folder_;
    TempFolder userData_;
    ScopedEnv dataHome_;
    ScopedEnv configHome_;
    ScopedEnv home_; // the screen saver daemon's settings file lies in the home folder
    ScriptedDialogs dialogs_;
    SimulatedDrives drives_;
    WizGlobals globals_{dialogs_, drives_};
    std::unique_ptr<Wizard> wizard_;
    RecordingNavigator navigator_;
    std::unique_ptr<TFormTemplate> alone_;
};

} // namespace zanto::test
