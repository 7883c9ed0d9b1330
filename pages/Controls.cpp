/*
 * Sets up the page's buttons and labels with their shared look and focus behaviour, and offers
 * helpers for accessible texts, read-only fields and list selection.
 */
#include "Controls.h"

#include "FontUtil.h"

namespace zanto {

SpeedButton::SpeedButton(const QString &name, int tag, QWidget *parent) : QToolButton(parent), tag_(tag) {
    setObjectName(name);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

PageLabel::PageLabel(const QString &name, int tag, QWidget *parent) : QLabel(parent), tag_(tag) {
    setObjectName(name);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void DescribeControl(QWidget &control, const QString &caption, bool asName) {
    QString text = caption;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Also trims the ends and collapses runs of blanks, so a line break beside a space leaves one
    // blank.
    text = text.simplified();
    if (asName)
        control.setAccessibleName(text);
    else
        control.setAccessibleDescription(text);
}

void MakeReadOnlyField(QLineEdit &field) {
    field.setReadOnly(true);
    field.setFocusPolicy(Qt::StrongFocus);
    // Changes a copy of the field's own palette, so its other colours stay.
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, ColorFromRgbValue(LightCyan));
    field.setPalette(palette);
}

bool ListBoxHasSelection(const QListWidget &list) {
    // A current item can be unselected, so a valid row alone is not enough.
    return list.count() > 0 && list.currentRow() >= 0 && list.currentItem() &&
           list.currentItem()->isSelected();
}

} // namespace zanto
