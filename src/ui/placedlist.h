#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QAbstractItemModel;

namespace velmora {

// Where the rows of a list lie along a column: each row's height once
// measured, the estimate for those never measured, and the rows' tops by
// sums of them (a Fenwick tree each of the measured heights and of how
// many rows are measured, so that a top and the row at a place take a few
// steps in a list of any length).
class RowHeights
{
public:
    void reset(int count);
    void insert(int first, int count);
    void remove(int first, int count);
    int count() const { return int(heights_.size()); }

    // The row's height; a negative height forgets it.
    void setHeight(int row, double height);
    bool known(int row) const;
    double height(int row) const;
    // How many of the rows before `row` were never measured.
    int unknownBefore(int row) const;
    // The mean of the measured rows, or -1 when none is.
    double meanKnown() const;

    double estimate() const { return estimate_; }
    void setEstimate(double estimate) { estimate_ = estimate; }
    double spacing() const { return spacing_; }
    void setSpacing(double spacing) { spacing_ = spacing; }

    // The top of the row (count() for the end of the last and its spacing).
    double top(int row) const;
    // All the rows from the first one's top to the last one's bottom.
    double total() const;
    // The row that covers `y` (with the spacing under it); the first above
    // the list's start, the last past its end, -1 for no rows.
    int rowAt(double y) const;

private:
    void rebuild();
    void add(int row, double height, int known);
    double knownSumBefore(int row) const;
    int knownCountBefore(int row) const;

    std::vector<double> heights_; // negative: not measured
    std::vector<double> sumTree_;
    std::vector<int> countTree_;
    double knownSum_ = 0;
    int knownCount_ = 0;
    double estimate_ = 100;
    double spacing_ = 0;
};

// Places a ListView that its page moves: the view, inside the page's scroll
// view and no taller than its visible part, stands where the visible part
// reaches into the list (`offset`) and shows there the rows the page has
// there. The list's height in the page (`listHeight`) and each row's place
// in it are the sums of the rows' heights, measured once a row was made,
// the others' estimated; the view is placed by a row it made, so what lies
// under a point of the page is what the page's scroll says, whatever the
// view's own estimate of its rows. When a row above the one at the top of
// the page's view gets measured (or the estimate changes, or rows come or
// go above it), the page is moved by as much, so that nothing in sight
// moves; the estimate follows the mean of the measured rows only while every
// row above the top one is measured (scrolled down from the start), and
// holds still after a jump, so that the scroll bar and what shows agree.
// A row holding the focus is the view's current item, which the view keeps
// made when it leaves sight.
class PlacedList : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QQuickItem *page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(qreal offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(qreal estimate READ estimate WRITE setEstimate NOTIFY estimateChanged)
    Q_PROPERTY(qreal listHeight READ listHeight NOTIFY listHeightChanged)

public:
    explicit PlacedList(QQuickItem *parent = nullptr);

    QQuickItem *view() const { return view_; }
    void setView(QQuickItem *view);
    QQuickItem *page() const { return page_; }
    void setPage(QQuickItem *page);
    qreal offset() const { return offset_; }
    void setOffset(qreal offset);
    qreal estimate() const { return rows_.estimate(); }
    void setEstimate(qreal estimate);
    qreal listHeight() const { return listHeight_; }

    // The row's top and height in the list, as the page has them.
    Q_INVOKABLE qreal rowTop(int row) const;
    Q_INVOKABLE qreal rowHeight(int row) const;
    Q_INVOKABLE int rowAt(qreal y) const;
    // Places the view now, when it waits for the next frame.
    Q_INVOKABLE void placeNow();

    // The helper placing `view`, or null.
    static PlacedList *of(const QQuickItem *view);

signals:
    void viewChanged();
    void pageChanged();
    void offsetChanged();
    void estimateChanged();
    void listHeightChanged();

protected:
    void updatePolish() override;

private slots:
    void schedule();
    void viewMovedItself();

private:
    void watchModel();
    void watchWindow(QQuickWindow *window);
    void focusMoved();
    void widthChanged();
    void resetRows();
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void rowsChanged(int first, int last);
    // Reads the heights of the rows the view has made; whether one changed.
    bool measure();
    // The first and last rows the view has made around `near`; false for none.
    bool madeRange(int near, int *first, int *last) const;
    QQuickItem *madeRow(int row) const;
    void place();
    void setListHeight();

    QPointer<QQuickItem> view_;
    QPointer<QQuickItem> page_;
    QPointer<QAbstractItemModel> model_;
    QPointer<QQuickWindow> window_;
    RowHeights rows_;
    qreal offset_ = 0;
    qreal listHeight_ = 0;
    qreal width_ = -1;
    bool placing_ = false;
    bool again_ = false;
    // The row the view was last placed by, and its top then; -1 for none.
    int anchor_ = -1;
    double anchorTop_ = 0;
    double anchorOffset_ = 0;
};

} // namespace velmora
