/*
 * Sets up the surroundings of a page test and works a page's controls. The constructor points
 * XDG_DATA_HOME, XDG_CONFIG_HOME and HOME into one temporary folder and writes a logo and a small
 * catalogue beside the program path in another. A test can replace or remove those files before
 * StartWizard or MakeAlone calls InitGlobals.
 */
#include "PageHarness.h"

#include "WizGlobals.h"

#include <QAccessible>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace zanto::test {

QByteArray CatalogText(const char *text) {
    QByteArray bytes(text);
    // The text must hold bare "\n" ends: a "\r\n" already in it would come out as "\r\r\n".
    bytes.replace("\n", "\r\n");
    return bytes;
}

PageTest::PageTest()
    : dataHome_("XDG_DATA_HOME", QFile::encodeName(userData_.Path())),
      configHome_("XDG_CONFIG_HOME", QFile::encodeName(userData_ / QStringLiteral("config"))),
      home_("HOME", QFile::encodeName(userData_ / QStringLiteral("home"))) {
    WriteLogo(QSize(640, 480));
    WriteCatalog(CatalogText("[STARTING]\nL01=Welcome\n"));
}

PageTest::~PageTest() {
    // The pages were built on navigator_ and globals_, so they go here, before any member is
    // destroyed.
    alone_.reset();
    wizard_.reset();
}

void PageTest::WriteCatalog(const QByteArray &text) {
    WriteBytes(ProgramFile() + QStringLiteral(".MSG"), text);
}

void PageTest::RemoveCatalog() {
    QFile::remove(ProgramFile() + QStringLiteral(".MSG"));
}

void PageTest::WriteLogo(QSize size) {
    QImage logo(size, QImage::Format_RGB32);
    logo.fill(QColor(40, 60, 120));
    ASSERT_TRUE(logo.save(ProgramFile() + QStringLiteral(".BMP"), "BMP"));
}

void PageTest::RemoveLogo() {
    QFile::remove(ProgramFile() + QStringLiteral(".BMP"));
}

void PageTest::InitGlobals(const QStringList &arguments) {
    WizGlobalsInit(globals_, ProgramFile(), arguments, 96);
}

Wizard &PageTest::StartWizard() {
    InitGlobals();
    wizard_ = std::make_unique<Wizard>(globals_);
    wizard_->CreatePages();
    return *wizard_;
}

void PageTest::Click(QWidget &page, const char *buttonName) {
    // A missing button has already been recorded as a failure by Find, so the click is skipped
    // instead of using null.
    if (auto *button = Find<QAbstractButton>(page, buttonName))
        QTest::mouseClick(button, Qt::LeftButton);
}

void PageTest::TypeInto(QWidget &page, const char *fieldName, const QString &text) {
    if (auto *field = Find<QLineEdit>(page, fieldName))
        QTest::keyClicks(field, text);
}

QString PageTest::TextOf(QWidget &page, const char *controlName) {
    QWidget *control = Find<QWidget>(page, controlName);
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return button->text();
    if (auto *field = qobject_cast<QLineEdit *>(control))
        return field->text();
    // Any other kind of control, or a missing one, gives an empty string.
    return {};
}

QString PageTest::AccessibleName(QWidget &control) {
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&control);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

QWidget *PageTest::FindByAccessibleName(QWidget &page, const QString &name) {
    // isHidden looks at the control's own state, so controls on a page not yet shown still count.
    for (QWidget *control : page.findChildren<QWidget *>())
        if (!control->isHidden() && control->focusPolicy() != Qt::NoFocus && AccessibleName(*control) == name)
            return control;
    return nullptr;
}

} // namespace zanto::test
