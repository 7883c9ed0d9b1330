#pragma once
// The captioned controls of a page. Each carries a tag that selects its caption in the page's
// catalogue section ("B"/"L" + the tag in two digits).
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <cstdint>

namespace zanto {

class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    SpeedButton(const QString &name, int tag, QWidget *parent);
    int Tag() const { return tag_; }

private:
    int tag_;
};

// A caption label. The control it stands beside (LabelFor) takes its text as accessible name (a
// field or list) or description (a button, which is named by its own caption).
class PageLabel : public QLabel {
    Q_OBJECT
public:
    PageLabel(const QString &name, int tag, QWidget *parent);
    int Tag() const { return tag_; }
    QWidget *LabelFor() const { return for_; }
    void SetLabelFor(QWidget *control) { for_ = control; }

private:
    int tag_;
    QWidget *for_ = nullptr;
};

// The light cyan of read-only fields and picture frames on the panel (0x00BBGGRR).
inline constexpr std::uint32_t LightCyan = 0xFFFFE0;

// A field that shows a text the page sets: read-only, reachable by keyboard, on light cyan.
void MakeReadOnlyField(QLineEdit &field);

// Gives a control the accessible name or description that a caption provides (line breaks as blanks).
void DescribeControl(QWidget &control, const QString &caption, bool asName);

// True when the list holds at least one item and one of them is selected.
bool ListBoxHasSelection(const QListWidget &list);

} // namespace zanto
