#include "ui/placedlist.h"
#include "ui/eventfilter.h"

#include <QAbstractItemModel>
#include <QQuickWindow>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora {

void RowHeights::reset(int count)
{
    heights_.assign(std::size_t(std::max(0, count)), -1);
    rebuild();
}

void RowHeights::insert(int first, int count)
{
    first = std::clamp(first, 0, this->count());
    heights_.insert(heights_.begin() + first, std::size_t(std::max(0, count)), -1);
    rebuild();
}

void RowHeights::remove(int first, int count)
{
    first = std::clamp(first, 0, this->count());
    const int last = std::clamp(first + count, first, this->count());
    heights_.erase(heights_.begin() + first, heights_.begin() + last);
    rebuild();
}

void RowHeights::setHeight(int row, double height)
{
    if (row < 0 || row >= count())
        return;
    const double was = heights_[std::size_t(row)];
    if (height < 0 && was < 0)
        return;
    if (was >= 0)
        add(row, -was, -1);
    heights_[std::size_t(row)] = height < 0 ? -1 : height;
    if (height >= 0)
        add(row, height, 1);
}

bool RowHeights::known(int row) const
{
    return row >= 0 && row < count() && heights_[std::size_t(row)] >= 0;
}

double RowHeights::height(int row) const
{
    if (row < 0 || row >= count())
        return 0;
    const double h = heights_[std::size_t(row)];
    return h >= 0 ? h : estimate_;
}

int RowHeights::unknownBefore(int row) const
{
    row = std::clamp(row, 0, count());
    return row - knownCountBefore(row);
}

double RowHeights::meanKnown() const
{
    return knownCount_ > 0 ? knownSum_ / knownCount_ : -1;
}

double RowHeights::top(int row) const
{
    row = std::clamp(row, 0, count());
    return knownSumBefore(row) + unknownBefore(row) * estimate_ + row * spacing_;
}

double RowHeights::total() const
{
    return count() > 0 ? top(count()) - spacing_ : 0;
}

int RowHeights::rowAt(double y) const
{
    if (count() == 0)
        return -1;
    // The last row whose top is at or above y.
    int low = 0;
    int high = count() - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (top(middle) <= y)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

void RowHeights::rebuild()
{
    const std::size_t n = heights_.size();
    sumTree_.assign(n + 1, 0);
    countTree_.assign(n + 1, 0);
    knownSum_ = 0;
    knownCount_ = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (heights_[i] < 0)
            continue;
        knownSum_ += heights_[i];
        ++knownCount_;
        sumTree_[i + 1] += heights_[i];
        countTree_[i + 1] += 1;
    }
    // Each node takes its sum into its parent's: a linear build.
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= n) {
            sumTree_[parent] += sumTree_[i];
            countTree_[parent] += countTree_[i];
        }
    }
}

void RowHeights::add(int row, double height, int known)
{
    knownSum_ += height;
    knownCount_ += known;
    for (std::size_t i = std::size_t(row) + 1; i < sumTree_.size(); i += i & (~i + 1)) {
        sumTree_[i] += height;
        countTree_[i] += known;
    }
}

double RowHeights::knownSumBefore(int row) const
{
    double sum = 0;
    for (std::size_t i = std::size_t(row); i > 0; i -= i & (~i + 1))
        sum += sumTree_[i];
    return sum;
}

int RowHeights::knownCountBefore(int row) const
{
    int sum = 0;
    for (std::size_t i = std::size_t(row); i > 0; i -= i & (~i + 1))
        sum += countTree_[i];
    return sum;
}

namespace {

QQuickItem *contentOfView(const QQuickItem *view)
{
    return view->property("contentItem").value<QQuickItem *>();
}

// A move of the page by less than this is none.
constexpr double still = 0.01;

} // namespace

PlacedList::PlacedList(QQuickItem *parent) : QQuickItem(parent)
{
    rows_.reset(0);
}

PlacedList *PlacedList::of(const QQuickItem *view)
{
    if (!view || !view->parentItem())
        return nullptr;
    const QList<QQuickItem *> siblings = view->parentItem()->childItems();
    for (QQuickItem *item : siblings)
        if (auto *placed = qobject_cast<PlacedList *>(item); placed && placed->view_ == view)
            return placed;
    return nullptr;
}

void PlacedList::setView(QQuickItem *view)
{
    if (view_ == view)
        return;
    if (view_) {
        disconnect(view_, nullptr, this, nullptr);
        if (QQuickItem *content = contentOfView(view_))
            disconnect(content, nullptr, this, nullptr);
    }
    view_ = view;
    width_ = -1;
    if (view_) {
        // What the view does itself: made or let go of rows, moved back
        // within its bounds or to its start, took new rows.
        connect(view_, SIGNAL(contentYChanged()), this, SLOT(viewMovedItself()));
        for (const char *changed : {SIGNAL(countChanged()), SIGNAL(originYChanged()), SIGNAL(contentHeightChanged()),
                                    SIGNAL(heightChanged()), SIGNAL(spacingChanged())})
            connect(view_, changed, this, SLOT(schedule()));
        connect(view_, &QQuickItem::widthChanged, this, &PlacedList::widthChanged);
        connect(view_, SIGNAL(modelChanged()), this, SLOT(schedule()));
        connect(view_, &QQuickItem::windowChanged, this, &PlacedList::watchWindow);
        if (QQuickItem *content = contentOfView(view_))
            connect(content, &QQuickItem::childrenChanged, this, &PlacedList::schedule);
    }
    watchModel();
    resetRows();
    watchWindow(view_ ? view_->window() : nullptr);
    schedule();
    emit viewChanged();
}

void PlacedList::setPage(QQuickItem *page)
{
    if (page_ == page)
        return;
    page_ = page;
    schedule();
    emit pageChanged();
}

void PlacedList::setOffset(qreal offset)
{
    if (offset_ == offset)
        return;
    offset_ = offset;
    schedule();
    emit offsetChanged();
}

void PlacedList::setEstimate(qreal estimate)
{
    if (estimate <= 0 || rows_.estimate() == estimate)
        return;
    rows_.setEstimate(estimate);
    setListHeight();
    schedule();
    emit estimateChanged();
}

qreal PlacedList::rowTop(int row) const
{
    return rows_.top(row);
}

qreal PlacedList::rowHeight(int row) const
{
    return rows_.height(row);
}

int PlacedList::rowAt(qreal y) const
{
    return rows_.rowAt(y);
}

void PlacedList::placeNow()
{
    place();
}

void PlacedList::updatePolish()
{
    place();
}

void PlacedList::schedule()
{
    // What changes while the view is being placed (a row made then changes
    // its height) is placed again after.
    if (placing_)
        again_ = true;
    else
        polish();
}

void PlacedList::viewMovedItself()
{
    if (!placing_)
        polish();
}

void PlacedList::watchModel()
{
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = view_ ? qobject_cast<QAbstractItemModel *>(view_->property("model").value<QObject *>()) : nullptr;
    if (!model_)
        return;
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (!parent.isValid())
                    rowsInserted(first, last);
            });
    connect(model_, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (!parent.isValid())
                    rowsRemoved(first, last);
            });
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { rowsChanged(from.row(), to.row()); });
    connect(model_, &QAbstractItemModel::modelReset, this, &PlacedList::resetRows);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &PlacedList::resetRows);
    connect(model_, &QAbstractItemModel::rowsMoved, this, &PlacedList::resetRows);
}

void PlacedList::watchWindow(QQuickWindow *window)
{
    moveFocusWatch(this, window_, window, &PlacedList::focusMoved);
}

void PlacedList::focusMoved()
{
    // The row holding the focus becomes the view's current item, which the
    // view keeps made while it is out of sight, so that the focus stays in
    // it (and Tab goes on from it) when the page is scrolled away.
    if (!window_ || !view_)
        return;
    QQuickItem *content = contentOfView(view_);
    QQuickItem *row = window_->activeFocusItem();
    while (row && row->parentItem() != content)
        row = row->parentItem();
    if (!row || !content)
        return;
    if (row == view_->property("currentItem").value<QQuickItem *>())
        return;
    int first = 0;
    int last = -1;
    if (!madeRange(anchor_, &first, &last))
        return;
    for (int i = first; i <= last; ++i)
        if (madeRow(i) == row) {
            // The view gives its current row the focus in its scope, which
            // takes it from the control inside the row: given back.
            QPointer<QQuickItem> focused = window_->activeFocusItem();
            view_->setProperty("currentIndex", i);
            if (focused && window_->activeFocusItem() != focused)
                focused->forceActiveFocus(Qt::OtherFocusReason);
            return;
        }
}

void PlacedList::widthChanged()
{
    // Rows of another width wrap their texts otherwise: what was measured
    // no longer holds, but for the rows in sight, measured again.
    if (!view_ || view_->width() == width_)
        return;
    width_ = view_->width();
    for (int i = 0; i < rows_.count(); ++i)
        rows_.setHeight(i, -1);
    schedule();
}

void PlacedList::resetRows()
{
    const int count = model_ ? model_->rowCount() : (view_ ? view_->property("count").toInt() : 0);
    rows_.reset(count);
    anchor_ = -1;
    setListHeight();
    schedule();
}

void PlacedList::rowsInserted(int first, int last)
{
    rows_.insert(first, last - first + 1);
    if (anchor_ >= first)
        anchor_ += last - first + 1;
    setListHeight();
    schedule();
}

void PlacedList::rowsRemoved(int first, int last)
{
    rows_.remove(first, last - first + 1);
    if (anchor_ >= first && anchor_ <= last)
        anchor_ = -1;
    else if (anchor_ > last)
        anchor_ -= last - first + 1;
    setListHeight();
    schedule();
}

void PlacedList::rowsChanged(int first, int last)
{
    // A changed row may change its height: measured again when made.
    for (int i = std::max(0, first); i <= last && i < rows_.count(); ++i)
        rows_.setHeight(i, -1);
    schedule();
}

QQuickItem *PlacedList::madeRow(int row) const
{
    if (row < 0 || row >= rows_.count())
        return nullptr;
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(view_, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
    return item;
}

bool PlacedList::madeRange(int near, int *first, int *last) const
{
    int found = madeRow(near) ? near : -1;
    // A row the view made, found in its window.
    const double x = view_->property("contentX").toDouble() + view_->width() / 2;
    const double top = view_->property("contentY").toDouble();
    for (int i = 0; i <= 8 && found < 0; ++i) {
        QMetaObject::invokeMethod(view_, "indexAt", Q_RETURN_ARG(int, found), Q_ARG(qreal, x),
                                  Q_ARG(qreal, top + view_->height() * i / 8));
        if (found >= 0 && !madeRow(found))
            found = -1;
    }
    if (found < 0)
        return false;
    *first = found;
    *last = found;
    while (madeRow(*first - 1))
        --*first;
    while (madeRow(*last + 1))
        ++*last;
    return true;
}

namespace {

// The layouts inside a row lay themselves out now, from the innermost, so
// that its height is the one it is about to take, not the one before a
// change of its content.
void layOut(QQuickItem *item)
{
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        layOut(child);
    item->ensurePolished();
}

} // namespace

bool PlacedList::measure()
{
    bool changed = false;
    const auto take = [&](int row, QQuickItem *item) {
        layOut(item);
        const double height = item->height();
        if (!rows_.known(row) || std::abs(rows_.height(row) - height) > still) {
            rows_.setHeight(row, height);
            changed = true;
        }
        connect(item, &QQuickItem::heightChanged, this, &PlacedList::schedule, Qt::UniqueConnection);
    };
    int first = 0;
    int last = -1;
    if (madeRange(anchor_, &first, &last))
        for (int i = first; i <= last; ++i)
            take(i, madeRow(i));
    const int current = view_->property("currentIndex").toInt();
    if (auto *item = view_->property("currentItem").value<QQuickItem *>();
        item && current >= 0 && current < rows_.count() && (current < first || current > last))
        take(current, item);
    // The estimate follows the rows measured while no row above the top
    // one is left to it; after a jump it holds, so that the rows above,
    // and with them what is in sight, stay where they are.
    const double mean = rows_.meanKnown();
    if (mean > 0 && (anchor_ < 0 || rows_.unknownBefore(anchor_) == 0) && std::abs(mean - rows_.estimate()) > still) {
        rows_.setEstimate(mean);
        changed = true;
        emit estimateChanged();
    }
    return changed;
}

void PlacedList::place()
{
    if (!view_ || placing_)
        return;
    placing_ = true;
    again_ = false;
    view_->ensurePolished();
    const int count = view_->property("count").toInt();
    if (rows_.count() != count) {
        // A model that does not tell its changes by rows.
        rows_.reset(count);
        anchor_ = -1;
    }
    rows_.setSpacing(view_->property("spacing").toDouble());
    // Room past the last row as tall as the view: the view may show past
    // its end at the very end of the page, and would pull itself back.
    if (view_->property("bottomMargin").toDouble() != view_->height())
        view_->setProperty("bottomMargin", view_->height());

    for (int round = 0; round < 8 && count > 0; ++round) {
        if (round > 0)
            view_->ensurePolished();
        const bool measured = measure();
        // What was measured above the row at the top moved it in the list:
        // the page moves with it, so that nothing in sight moves.
        if (anchor_ >= 0 && anchor_ < count && anchorOffset_ > 0 && page_) {
            const double shift = rows_.top(anchor_) - anchorTop_;
            if (std::abs(shift) > still) {
                const double y = page_->property("contentY").toDouble();
                const double least = page_->property("originY").toDouble();
                page_->setProperty("contentY", std::max(least, y + shift));
                anchorTop_ = rows_.top(anchor_);
                anchorOffset_ = offset_;
            }
        }
        setListHeight();

        const double offset = offset_;
        if (view_->y() != offset)
            view_->setY(offset);
        const int row = rows_.rowAt(offset);
        const double y = view_->property("contentY").toDouble();
        int by = row;
        QQuickItem *item = madeRow(row);
        if (!item) {
            // By the nearest row made when the row lies within a screenful
            // of them (the view makes the rows between by their heights);
            // otherwise the view starts anew at the row.
            int first = 0;
            int last = -1;
            const double reach = view_->height() + rows_.height(row);
            if (madeRange(anchor_, &first, &last) && rows_.top(row) >= rows_.top(first) - reach
                && rows_.top(row) <= rows_.top(last + 1) + reach) {
                by = row < first ? first : last;
                item = madeRow(by);
            } else {
                QMetaObject::invokeMethod(view_, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0 /* Beginning */));
                item = madeRow(row);
                if (!item)
                    break; // made over the next frames
                continue;
            }
        }
        const double target = item->y() + (offset - rows_.top(by));
        anchor_ = by;
        anchorTop_ = rows_.top(by);
        anchorOffset_ = offset;
        if (std::abs(target - y) <= still) {
            if (!measured && by == row && offset == offset_)
                break;
            continue;
        }
        view_->setProperty("contentY", target);
    }
    setListHeight();
    placing_ = false;
    if (std::exchange(again_, false))
        polish();
}

void PlacedList::setListHeight()
{
    const double height = rows_.total();
    if (listHeight_ == height)
        return;
    listHeight_ = height;
    emit listHeightChanged();
}

} // namespace velmora
