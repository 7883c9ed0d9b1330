#pragma once
// The order page's list: several rows selected with Shift and Ctrl, dragged to another place, or
// moved with Ctrl+Up, Ctrl+Down, Ctrl+Home and Ctrl+End; Delete removes them. The view only reports
// what the user asked for; the page moves the rows. Only drags of its own rows are taken.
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
};

} // namespace zanto
