#pragma once
// The rows of the order page: the pictures of one sequence with their notes, each shown with a small
// thumbnail and its whole name as tooltip and accessible description. Thumbnails are read on demand,
// for the rows a view paints, off the window thread; a row shows a blank one until its picture is
// read. A reorder is one step that keeps the selection on the moved rows. User-interface thread.
#include "PictureLoader.h"
#include "PictureMoves.h"
#include "SequenceFile.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <QSet>

namespace zanto {

struct PictureRow {
    QString name;
    PictureNote note;
};

class PictureListModel : public QAbstractListModel {
public:
    // The kind of data a drag of rows carries; only drags of this model's own rows are taken.
    static const QString RowsMimeType;

    // Thumbnails are read from `pictureFolder` + a row's name into `thumbnailSize`.
    explicit PictureListModel(QSize thumbnailSize, QObject *parent = nullptr,
                              PictureLoader::Reader reader = {});

    void SetRows(const QString &pictureFolder, QList<PictureRow> rows);
    const QList<PictureRow> &Rows() const { return rows_; }
    void SetWords(int row, const QString &words);
    // Applies a new order (entry i: the old row that becomes row i).
    void Reorder(const RowOrder &order);
    // Removes the rows, given in any order.
    void RemoveRows(QList<int> rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    // Whether the data is a drag of this model's own rows.
    bool IsOwnDrag(const QMimeData *data) const;

private:
    QPixmap Thumbnail(const QString &name) const;
    void ThumbnailRead(const QString &name, const QImage &picture);

    QSize thumbnailSize_;
    QString pictureFolder_;
    QList<PictureRow> rows_;
    QPixmap blank_;
    mutable QHash<QString, QPixmap> thumbnails_;
    mutable QSet<QString> reading_;
    PictureLoader *loader_;
};

} // namespace zanto
