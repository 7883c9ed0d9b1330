#pragma once
// The order page's list: several rows selected with Shift and Ctrl, dragged to another place, or
// moved with Ctrl+Up, Ctrl+Down, Ctrl+Home and Ctrl+End; Delete removes them. The view only reports
// what the user asked for; the page moves the rows. Only drags of its own rows are taken. Typing
// picks the row whose name starts with the typed text, else the next one holding it (names are cut
// in the middle on screen, so the part a person reads may stand anywhere in the name).
#include <QElapsedTimer>
#include <QListView>

namespace zanto {

class PictureListModel;

class PictureListView : public QListView {
    Q_OBJECT
public:
    enum class Move { Up, Down, Top, Bottom };

    explicit PictureListView(QWidget *parent);
    void SetPictures(PictureListModel *model);

    // The selected rows in ascending order, and the selection as a flag per row.
    QList<int> SelectedRows() const;
    std::vector<bool> SelectionFlags() const;
    // Selects the rows (and makes the first one current and visible); none when empty.
    void SelectRows(int first, int count);
    void keyboardSearch(const QString &search) override;

signals:
    void MoveAsked(PictureListView::Move move);
    void DropAsked(int beforeRow);
    void RemoveAsked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool IsOwnDrag(const QDropEvent *event) const;
    PictureListModel *pictures_ = nullptr;
    // The text typed so far, and since when; keys further apart begin a new text.
    QString typed_;
    QElapsedTimer sinceTyped_;
};

} // namespace zanto
