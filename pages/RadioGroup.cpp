/*
 * Builds a column of radio buttons and keeps the Tab stop in step with the choice: a toggled
 * signal gives the checked button full keyboard focus and takes it from the unchecked one.
 */
#include "RadioGroup.h"

#include <QVBoxLayout>

namespace zanto {

RadioGroup::RadioGroup(const QString &name, const QStringList &itemNames, QWidget *parent)
    : QGroupBox(parent) {
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(2);
    for (const QString &itemName : itemNames) {
        auto *item = new QRadioButton(this);
        item->setObjectName(itemName);
        item->setAutoExclusive(true); // one chosen among the items of this group
        // Tab enters the group at the chosen item only; the arrow keys choose another.
        connect(item, &QRadioButton::toggled, item,
                [item](bool checked) { item->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus); });
        item->setFocusPolicy(Qt::ClickFocus);
        layout->addWidget(item);
        items_.push_back(item);
    }
    // Runs after the connections, so the toggled signal makes the first item the Tab stop. Without
    // item names it does nothing and ItemIndex returns -1.
    SetItemIndex(0);
}

void RadioGroup::SetCaption(const QString &caption) {
    setTitle(caption);
    setAccessibleName(caption);
}

void RadioGroup::SetItemTexts(const QStringList &texts) {
    // With three items and two texts the third item goes blank; surplus texts are ignored.
    for (size_t i = 0; i < items_.size(); ++i)
        items_[i]->setText(i < static_cast<size_t>(texts.size()) ? texts[static_cast<qsizetype>(i)]
                                                                 : QString());
}

int RadioGroup::ItemIndex() const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->isChecked())
            return static_cast<int>(i);
    return -1;
}

void RadioGroup::SetItemIndex(int index) {
    // An index out of range keeps the present choice.
    if (index >= 0 && index < Count())
        items_[static_cast<size_t>(index)]->setChecked(true);
}

} // namespace zanto
