/*
 * Turns mouse and key input on the list into the signals MoveAsked, DropAsked and RemoveAsked, and
 * leaves the model's rows as they are. SetPictures keeps a typed model pointer beside the one
 * QListView holds: the drag methods need it, while selection and search go through model(). A drag
 * starts with the model's own mime data, and the enter, move and drop handlers each test that data
 * again through IsOwnDrag.
 */
#include "PictureListView.h"

#include "PictureListModel.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace zanto {

PictureListView::PictureListView(QWidget *parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDragDropOverwriteMode(false);
    setDropIndicatorShown(true);
    // The view measures one row and takes its size for the rest, so the rows must keep one common
    // height.
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideMiddle);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoScroll(true);
    viewport()->setAcceptDrops(true);
}

void PictureListView::SetPictures(PictureListModel *model) {
    pictures_ = model;
    setModel(model);
}

QList<int> PictureListView::SelectedRows() const {
    QList<int> rows;
    if (selectionModel() == nullptr)
        return rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model lists rows by the ranges they were chosen in, so row 5 picked before row
    // 2 may come first.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<bool> PictureListView::SelectionFlags() const {
    // With 4 rows of which 1 and 3 are selected, this gives false, true, false, true; without a
    // model it is empty.
    std::vector<bool> flags(size_t(model() ? model()->rowCount() : 0), false);
    for (const int row : SelectedRows())
        flags[size_t(row)] = true;
    return flags;
}

void PictureListView::SelectRows(int first, int count) {
    QItemSelectionModel *selection = selectionModel();
    if (selection == nullptr)
        return;
    if (count <= 0 || first < 0 || first >= model()->rowCount()) {
        // This drops the current row too, not just the selection.
        selection->clear();
        return;
    }
    const QModelIndex top = model()->index(first, 0);
    // NoUpdate leaves the selection alone here; the select call below replaces it in one step.
    selection->setCurrentIndex(top, QItemSelectionModel::NoUpdate);
    // The end is cut to the list: with 10 rows, first 8 and count 5 give min(13, 10) - 1 = 9, so
    // rows 8 and 9 are selected.
    selection->select(
        QItemSelection(top, model()->index(std::min(first + count, model()->rowCount()) - 1, 0)),
        QItemSelectionModel::ClearAndSelect);
    scrollTo(top);
}

void PictureListView::keyboardSearch(const QString &search) {
    // The timer restarts at each key, so the pause is measured from the last key and not from the
    // first.
    if (!sinceTyped_.isValid() || sinceTyped_.elapsed() > QApplication::keyboardInputInterval())
        typed_.clear();
    typed_ += search;
    sinceTyped_.start();
    // Taken before the base search, which may move the current row, so that the fallback below
    // starts where the user was.
    const QModelIndex before = currentIndex();
    QListView::keyboardSearch(search);
    if (typed_.isEmpty() || model() == nullptr || model()->rowCount() == 0)
        return;
    // One letter, or one letter typed again and again, goes by the names' first letters, as in every
    // list.
    const bool cycling = typed_.count(typed_.front()) == typed_.size();
    const QModelIndex now = currentIndex();
    if (cycling || (now.isValid() && now.data().toString().startsWith(typed_, Qt::CaseInsensitive)))
        return;
    // No name starts with it: the next name that holds it, from the current row on, round the end.
    const QModelIndex from = before.isValid() ? before : model()->index(0, 0);
    // The search includes the starting row, so a further letter stays on it while its name still
    // holds the text.
    const QModelIndexList found =
        model()->match(from, Qt::DisplayRole, typed_, 1, Qt::MatchContains | Qt::MatchWrap);
    if (found.isEmpty())
        return;
    selectionModel()->setCurrentIndex(found.first(), QItemSelectionModel::ClearAndSelect);
    scrollTo(found.first());
}

void PictureListView::keyPressEvent(QKeyEvent *event) {
    // The modifiers must be Ctrl alone: Ctrl+Shift+Up, for one, goes on to QListView.
    if (event->modifiers() == Qt::ControlModifier) {
        const struct {
            int key;
            Move move;
        } moves[] = {{Qt::Key_Up, Move::Up},
                     {Qt::Key_Down, Move::Down},
                     {Qt::Key_Home, Move::Top},
                     {Qt::Key_End, Move::Bottom}};
        for (const auto &[key, move] : moves)
            if (event->key() == key) {
                emit MoveAsked(move);
                event->accept();
                return;
            }
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        emit RemoveAsked();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void PictureListView::startDrag(Qt::DropActions) {
    if (pictures_ == nullptr || SelectedRows().isEmpty())
        return;
    // The drop moves the rows; nothing is taken out when the drag ends.
    auto *drag = new QDrag(this);
    drag->setMimeData(pictures_->mimeData(selectedIndexes()));
    const QModelIndex current = currentIndex();
    if (current.isValid())
        drag->setPixmap(current.data(Qt::DecorationRole).value<QPixmap>());
    // This returns only when the drag is over, so a drop on this view runs dropEvent, and emits
    // DropAsked, inside this call.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

bool PictureListView::IsOwnDrag(const QDropEvent *event) const {
    return pictures_ != nullptr && pictures_->IsOwnDrag(event->mimeData());
}

void PictureListView::dragEnterEvent(QDragEnterEvent *event) {
    if (!IsOwnDrag(event)) {
        event->ignore();
        return;
    }
    QListView::dragEnterEvent(event);
}

void PictureListView::dragMoveEvent(QDragMoveEvent *event) {
    if (!IsOwnDrag(event)) {
        event->ignore();
        return;
    }
    QListView::dragMoveEvent(event);
    // Set after the base class has run, as its own verdict on the position would otherwise stand.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PictureListView::dropEvent(QDropEvent *event) {
    // The base handler is not called, so the end of the drag is tidied up here: state, scrolling
    // and the painted drop indicator. It comes before the test so that a refused drop is tidied up
    // too.
    setState(NoState);
    stopAutoScroll();
    viewport()->update();
    if (!IsOwnDrag(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // Before the row under the pointer, or after it in its lower half; after the last row below it.
    const QPoint at = event->position().toPoint();
    const QModelIndex under = indexAt(at);
    int before = model()->rowCount();
    if (under.isValid()) {
        const QRect rect = visualRect(under);
        // For row 2 at y 40 to 59 the centre is 49, so y 45 gives 2 and y 55 gives 3.
        before = under.row() + (at.y() > rect.center().y() ? 1 : 0);
    }
    emit DropAsked(before);
}

} // namespace zanto
