#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The rows of a grid for a ListView: one model row per row of `columns`
// cells, in reading order (the last row may be short), so that a grid of
// any length is a list view of rows whose delegates are reused as it
// scrolls. The cells come from a list model (`model`: each cell a map of
// the model's role names to its values) or from a list of values
// (`values`: each cell the value itself).
//
// Model roles: "cells", the row's cells (a list of at most `columns`
// entries), and "first", the index of its first cell.
//
// The rows change by rows, never by a reset that would send the view back
// to its top: cells added at the end fill the last row and add rows, cells
// removed or changed change the rows from the first one they touch (the
// cells after them move up), and a change of `columns` groups the same
// cells anew in place. Only a reset of the source model (a list started
// anew) resets the rows.
class GridRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY valuesChanged)
    // Cells per row, at least 1.
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(int cellCount READ cellCount NOTIFY countChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { CellsRole = Qt::UserRole + 1, FirstRole };

    explicit GridRows(QObject *parent = nullptr);

    QAbstractItemModel *model() const { return model_; }
    void setModel(QAbstractItemModel *model);
    const QVariantList &values() const { return values_; }
    void setValues(const QVariantList &values);
    int columns() const { return columns_; }
    void setColumns(int columns);
    int cellCount() const { return cells_; }
    int count() const { return rowsFor(cells_, columns_); }

    // The cells of a row (what its "cells" role holds).
    QVariantList cellsOf(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void modelChanged();
    void valuesChanged();
    void columnsChanged();
    void countChanged();

private:
    static int rowsFor(int cells, int columns) { return (cells + columns - 1) / columns; }
    int sourceCount() const;
    QVariant cellAt(int cell) const;
    // The source now holds `cells` cells, the same as before up to
    // `firstChanged`: the rows follow by inserts, removals and changes.
    void follow(int cells, int firstChanged);
    void reset();

    QPointer<QAbstractItemModel> model_;
    QVariantList values_;
    int columns_ = 1;
    // The cells the rows hold now (the source's count when they last
    // followed it).
    int cells_ = 0;
    QList<QMetaObject::Connection> connections_;
};

} // namespace velmora
