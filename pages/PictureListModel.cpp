/*
 * Holds the rows of one picture sequence for a list view and supplies names and thumbnails, the
 * latter read on demand. A request for a decoration gets a blank pixmap at once and starts a read;
 * when that ends, the thumbnail is stored under the picture's name and the rows of that name are
 * announced as changed. Reordering and removal leave the stored thumbnails alone, while setting
 * new rows drops them.
 */
#include "PictureListModel.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

namespace zanto {

namespace {
constexpr int ThumbnailThreads = 2;
// A token of the model that made a drag, so that a drop from elsewhere is never taken for one.
QByteArray DragToken(const PictureListModel *model) {
    // The address tells apart the models of one process, the process id those of two processes
    // that happen to share an address.
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(quintptr(model), 16);
}
} // namespace

const QString PictureListModel::RowsMimeType = QStringLiteral("application/x-zanto-picture-rows");

PictureListModel::PictureListModel(QSize thumbnailSize, QObject *parent, PictureLoader::Reader reader)
    : QAbstractListModel(parent), thumbnailSize_(thumbnailSize), blank_(thumbnailSize),
      loader_(new PictureLoader(ThumbnailThreads, this, std::move(reader))) {
    blank_.fill(Qt::transparent);
}

void PictureListModel::SetRows(const QString &pictureFolder, QList<PictureRow> rows) {
    beginResetModel();
    loader_->StopAll();
    // Thumbnails are keyed by name without the folder, so an equal name in the new folder would
    // otherwise show the old picture.
    thumbnails_.clear();
    reading_.clear();
    pictureFolder_ = pictureFolder;
    rows_ = std::move(rows);
    endResetModel();
}

// No change is signalled because data() gives out the words under no role; a row out of range is
// ignored.
void PictureListModel::SetWords(int row, const QString &words) {
    if (row >= 0 && row < rows_.size())
        rows_[row].note.words = words;
}

// Each entry of the order is the old row that comes to stand there, and each row must occur
// exactly once. With {2, 0, 1} the old row 2 comes first, and newRowOf becomes {1, 2, 0}.
void PictureListModel::Reorder(const RowOrder &order) {
    if (size_t(rows_.size()) != order.size())
        return;
    emit layoutAboutToBeChanged();
    QList<PictureRow> reordered;
    reordered.reserve(rows_.size());
    std::vector<int> newRowOf(order.size());
    for (size_t row = 0; row < order.size(); ++row) {
        reordered.append(rows_[order[row]]);
        newRowOf[size_t(order[row])] = int(row);
    }
    rows_ = std::move(reordered);
    // Persistent indexes, such as those a selection model keeps across a layout change, must
    // follow their pictures, or they would point at whichever picture took the old row.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(index.isValid() ? createIndex(newRowOf[size_t(index.row())], 0) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void PictureListModel::RemoveRows(QList<int> rows) {
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the bottom up, a block of neighbours at a time.
    for (qsizetype i = 0; i < rows.size();) {
        // Going down keeps the smaller row numbers valid. For {1, 5, 4, 4} the sorted list is 5,
        // 4, 1, so rows 4 to 5 go first and then row 1.
        qsizetype j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] - 1)
            ++j;
        const int first = rows[j];
        const int last = rows[i];
        if (first >= 0 && last < rows_.size()) {
            beginRemoveRows({}, first, last);
            rows_.remove(first, last - first + 1);
            endRemoveRows();
        }
        i = j + 1;
    }
}

int PictureListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant PictureListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const QString &name = rows_[index.row()].name;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return name;
    case Qt::DecorationRole:
        return Thumbnail(name);
    default:
        return {};
    }
}

Qt::ItemFlags PictureListModel::flags(const QModelIndex &index) const {
    // Rows are dropped between rows, never onto one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

Qt::DropActions PictureListModel::supportedDropActions() const {
    return Qt::MoveAction;
}

QStringList PictureListModel::mimeTypes() const {
    return {RowsMimeType};
}

QMimeData *PictureListModel::mimeData(const QModelIndexList &) const {
    // The rows that move are the view's selection when they are dropped.
    auto *data = new QMimeData;
    data->setData(RowsMimeType, DragToken(this));
    return data;
}

bool PictureListModel::IsOwnDrag(const QMimeData *data) const {
    return data != nullptr && data->data(RowsMimeType) == DragToken(this);
}

QPixmap PictureListModel::Thumbnail(const QString &name) const {
    const auto found = thumbnails_.constFind(name);
    if (found != thumbnails_.cend())
        return *found;
    // Views ask again at every repaint, so a name already being read must not be queued twice;
    // rows with the same name share one read.
    if (!reading_.contains(name)) {
        reading_.insert(name);
        auto *self = const_cast<PictureListModel *>(this);
        loader_->Load(pictureFolder_ + name, thumbnailSize_, [self, name](const DecodedPicture &picture) {
            self->ThumbnailRead(name, picture.image);
        });
    }
    return blank_;
}

void PictureListModel::ThumbnailRead(const QString &name, const QImage &picture) {
    reading_.remove(name);
    // An unreadable picture keeps the blank thumbnail.
    QPixmap thumbnail = blank_;
    if (!picture.isNull()) {
        QPainter painter(&thumbnail);
        // A 400 x 200 picture in a 100 x 100 thumbnail is drawn 100 x 50, 25 pixels from the top.
        const QSize shown = picture.size().scaled(thumbnailSize_, Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint((thumbnailSize_.width() - shown.width()) / 2,
                                       (thumbnailSize_.height() - shown.height()) / 2),
                                shown),
                          picture);
    }
    // The blank is stored for a failed read too, which keeps the file from being read again at the
    // next repaint.
    thumbnails_.insert(name, thumbnail);
    for (int row = 0; row < rows_.size(); ++row)
        if (rows_[row].name == name)
            emit dataChanged(index(row), index(row), {Qt::DecorationRole});
}

} // namespace zanto
