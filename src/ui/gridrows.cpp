/*
 * Presents a flat sequence of cells as list rows and keeps those rows in step with the source.
 * Cells come from model_ when one is set, else from values_, and are read on demand through
 * data(). Source signals and setValues() hand follow() the new cell count and the first changed
 * cell, which it turns into row inserts, removals and changes; setColumns() does the same for a
 * new row length. Since count() is computed from cells_ and columns_, either may alter the row
 * count only between the matching begin and end calls.
 */
#include "ui/gridrows.h"

#include <algorithm>

namespace velmora {

GridRows::GridRows(QObject *parent) : QAbstractListModel(parent) { }

void GridRows::setModel(QAbstractItemModel *model)
{
    if (model == model_)
        return;
    // Connections to lambdas can only be undone through their handles, so these are kept;
    // otherwise the old model would go on driving the rows.
    for (const QMetaObject::Connection &c : std::as_const(connections_))
        disconnect(c);
    connections_.clear();
    model_ = model;
    if (model_) {
        connections_ << connect(model_, &QAbstractItemModel::rowsInserted, this,
                                [this](const QModelIndex &parent, int first, int) {
                                    if (!parent.isValid())
                                        follow(sourceCount(), first);
                                });
        connections_ << connect(model_, &QAbstractItemModel::rowsRemoved, this,
                                [this](const QModelIndex &parent, int first, int) {
                                    if (!parent.isValid())
                                        follow(sourceCount(), first);
                                });
        connections_ << connect(model_, &QAbstractItemModel::rowsMoved, this,
                                [this](const QModelIndex &, int from, int, const QModelIndex &, int to) {
                                    // A move leaves the count alone but shifts the cells from the
                                    // lower of the two positions on.
                                    follow(sourceCount(), std::min(from, to));
                                });
        connections_ << connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { follow(sourceCount(), 0); });
        connections_ << connect(model_, &QAbstractItemModel::dataChanged, this,
                                [this](const QModelIndex &from, const QModelIndex &to) {
                                    // Held to the cells the rows cover now. With 3 columns, a
                                    // change of cells 4 to 7 is reported as rows 1 to 2.
                                    const int last = std::min(to.row(), cells_ - 1);
                                    if (from.row() < 0 || last < from.row())
                                        return;
                                    emit dataChanged(index(from.row() / columns_), index(last / columns_), {CellsRole});
                                });
        connections_ << connect(model_, &QAbstractItemModel::modelReset, this, &GridRows::reset);
        connections_ << connect(model_, &QObject::destroyed, this, [this] { follow(0, 0); });
    }
    if (cells_ > 0 || sourceCount() > 0)
        reset();
    emit modelChanged();
}

void GridRows::setValues(const QVariantList &values)
{
    // The rows from the first value that differs change.
    const qsizetype same =
        std::mismatch(values_.begin(), values_.end(), values.begin(), values.end()).first - values_.begin();
    // Appending leaves `same` equal to the old size, so the sizes are compared as well.
    const bool changed = same != values_.size() || values.size() != values_.size();
    values_ = values;
    // While a model is set the values are only stored. They are stored before follow(), as views
    // read cells during its signals.
    if (!model_ && changed)
        follow(int(values_.size()), int(same));
    if (changed)
        emit valuesChanged();
}

void GridRows::setColumns(int columns)
{
    // At least 1, because rowsFor() and the row lookups divide by it.
    columns = std::max(1, columns);
    if (columns == columns_)
        return;
    // The same cells in rows of another length: rows added or removed at
    // the end, and every row that stays holds other cells.
    const int before = count();
    // 10 cells going from 3 to 4 columns: 4 rows become 3, row 3 is removed and rows 0 to 2 are
    // reported as changed, their first indexes included.
    const int after = rowsFor(cells_, columns);
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        columns_ = columns;
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        columns_ = columns;
        endRemoveRows();
    } else {
        columns_ = columns;
    }
    if (std::min(before, after) > 0)
        emit dataChanged(index(0), index(std::min(before, after) - 1), {CellsRole, FirstRole});
    emit columnsChanged();
    if (after != before)
        emit countChanged();
}

int GridRows::sourceCount() const
{
    if (model_)
        return model_->rowCount();
    return int(values_.size());
}

void GridRows::follow(int cells, int firstChanged)
{
    const int before = count();
    const int after = rowsFor(cells, columns_);
    const int was = cells_;
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        cells_ = cells;
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        cells_ = cells;
        endRemoveRows();
    } else {
        cells_ = cells;
    }
    // The rows that stay, from the one holding the first changed cell.
    const int first = std::max(0, firstChanged) / columns_;
    // With 3 columns, growing from 6 to 7 cells only inserts row 2 (first 2, last 1, no change
    // signal); growing from 7 to 8 changes row 2.
    const int last = std::min(before, after) - 1;
    if (first <= last)
        emit dataChanged(index(first), index(last), {CellsRole});
    // Compares cells, not rows: cellCount shares this signal and can change while the row count
    // stays.
    if (cells_ != was)
        emit countChanged();
}

void GridRows::reset()
{
    beginResetModel();
    cells_ = sourceCount();
    endResetModel();
    emit countChanged();
}

QVariant GridRows::cellAt(int cell) const
{
    if (!model_)
        return values_.value(cell);
    const QModelIndex at = model_->index(cell, 0);
    QVariantMap map;
    const QHash<int, QByteArray> names = model_->roleNames();
    for (auto it = names.begin(); it != names.end(); ++it)
        map.insert(QString::fromUtf8(it.value()), model_->data(at, it.key()));
    return map;
}

// The last row stops at cells_: row 2 of 7 cells in 3 columns holds just cell 6. A row out of
// range gives an empty list.
QVariantList GridRows::cellsOf(int row) const
{
    QVariantList cells;
    if (row < 0 || row >= count())
        return cells;
    const int first = row * columns_;
    const int end = std::min(cells_, first + columns_);
    cells.reserve(end - first);
    for (int cell = first; cell < end; ++cell)
        cells.append(cellAt(cell));
    return cells;
}

int GridRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant GridRows::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == CellsRole)
        return cellsOf(index.row());
    if (role == FirstRole)
        return index.row() * columns_;
    return {};
}

QHash<int, QByteArray> GridRows::roleNames() const
{
    return {{CellsRole, "cells"}, {FirstRole, "first"}};
}

} // namespace velmora
