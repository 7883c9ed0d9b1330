#pragma once
// A framed group of radio buttons of which one is chosen, with a caption and item texts set after
// creation. The items are reached by keyboard as in any dialog: Tab enters the group at the chosen
// item, the arrow keys choose another.
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <vector>

namespace zanto {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    // `itemNames` name the item buttons (objectName), one per item; the first item is chosen.
    RadioGroup(const QString &name, const QStringList &itemNames, QWidget *parent);

    // The caption and the item texts, taken as they stand; the caption also names the group for a
    // screen reader.
    void SetCaption(const QString &caption);
    void SetItemTexts(const QStringList &texts);

    // The chosen item, counted from 0; -1 when none is.
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton *Item(int index) const { return items_.at(static_cast<size_t>(index)); }
    int Count() const { return static_cast<int>(items_.size()); }

private:
    std::vector<QRadioButton *> items_;
};

} // namespace zanto
