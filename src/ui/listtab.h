#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace velmora {

// Tab and Shift+Tab along a ListView's delegates in the order of its model:
// the view creates delegates only near the screen and reuses them (pooled
// while out of sight), so the focus chain alone holds only some of them, in
// no set order. Tab from a delegate goes to the next row's (the view creates
// it and scrolls to it), Shift+Tab to the row before's; past either end the
// focus leaves the rows (staying inside the item above the view marked
// "tabArea", as FocusWrap keeps Tab there), or, when the rows hold every
// stop there, wraps round to the other end of the rows, the view scrolled
// to that end (its header, or footer, in sight). Tab from before the rows (the
// view's header) enters at the first, Shift+Tab from after them (its footer)
// at the last, also while the delegates there have yet to make their
// controls (they are finished first). Stops inside one delegate, and inside the header and the
// footer, keep the focus chain.
class ListTab : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)

public:
    using QObject::QObject;

    QQuickItem *view() const { return view_; }
    void setView(QQuickItem *view);
    // Moves the focus one stop on (forward) or back from where it is; false
    // when the rows have no say in the step.
    bool step(bool forward);

signals:
    void viewChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void viewScrolled();
    void viewMoved();

private:
    // The row of the delegate that holds `item`, and the delegate: noRow
    // outside the delegates (the header and the footer included),
    // pooledDelegate in a delegate the view keeps for reuse.
    static constexpr int noRow = -1;
    static constexpr int pooledDelegate = -2;
    int rowOf(QQuickItem *item, QQuickItem **delegate = nullptr) const;
    // The row of a delegate of the view: the current row's delegate by the
    // view's currentIndex, another by the rows laid out about its middle
    // (not the row at its middle alone: while the view has yet to lay out
    // again after a delegate grew, the one above overlaps the next).
    int rowOfDelegate(const QQuickItem *delegate) const;
    // The first (forward) or last stop of the delegate of `row`, created and
    // brought into sight when the view has none; null when it has no stop.
    QQuickItem *stopAt(int row, bool forward);
    // The shown delegate of `row`, or null.
    QQuickItem *shownDelegate(int row) const;
    // The delegate of `row`, created by scrolling the view to it and kept as
    // the view's current item.
    QQuickItem *delegateAt(int row);
    void focusStop(QQuickItem *stop, Qt::FocusReason reason);
    // Past the last row when the rows hold every stop of the area: on to the
    // first row's first stop (forward) or the last row's last, the view at
    // that end; false when no row has a stop.
    bool wrapRound(bool forward, Qt::FocusReason reason);
    // While the focus stays in the delegate Tab gave it to, the focused stop
    // is kept in sight as the view settles, until the user scrolls the view
    // (the wheel, the keys, a drag, the scroll bar): a delegate above the
    // one in sight that grows once created moves the delegates below it,
    // and the view places its rows anew from its estimate when it jumps.
    void follow(QQuickItem *delegate);
    void keepInSight();

    QPointer<QQuickItem> view_;
    QPointer<QQuickWindow> window_;
    QPointer<QQuickItem> followed_;
    bool checkPosted_ = false;
};

} // namespace velmora
