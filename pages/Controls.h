#pragma once
// The captioned controls of a page. Each carries a tag that selects its caption in the page's
// catalogue section ("B"/"L" + the tag in two digits).
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

namespace zanto {

class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    SpeedButton(const QString &name, int tag, QWidget *parent);
    int Tag() const { return tag_; }

private:
    int tag_;
};

class PageLabel : public QLabel {
    Q_OBJECT
public:
    PageLabel(const QString &name, int tag, QWidget *parent);
    int Tag() const { return tag_; }

private:
    int tag_;
};

// True when the list holds at least one item and one of them is selected.
bool ListBoxHasSelection(const QListWidget &list);

} // namespace zanto
