#include "RadioGroup.h"

#include <QVBoxLayout>

namespace zanto {

RadioGroup::RadioGroup(const QString &name, const QStringList &itemNames, QWidget *parent)
    : QGroupBox(parent), group_(this) {
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(2);
    group_.setExclusive(true);
    for (const QString &itemName : itemNames) {
        auto *item = new QRadioButton(this);
        item->setObjectName(itemName);
        item->setFocusPolicy(Qt::StrongFocus);
        group_.addButton(item, static_cast<int>(items_.size()));
        layout->addWidget(item);
        items_.push_back(item);
    }
    SetItemIndex(0);
}

void RadioGroup::SetCaption(const QString &caption) {
    setTitle(caption);
    setAccessibleName(caption);
}

void RadioGroup::SetItemTexts(const QStringList &texts) {
    for (size_t i = 0; i < items_.size(); ++i)
        items_[i]->setText(i < static_cast<size_t>(texts.size()) ? texts[static_cast<qsizetype>(i)]
                                                                 : QString());
}

int RadioGroup::ItemIndex() const {
    return group_.checkedId();
}

void RadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < Count())
        items_[static_cast<size_t>(index)]->setChecked(true);
}

} // namespace zanto
