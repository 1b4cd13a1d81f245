#include "ui/listtab.h"
#include "ui/eventfilter.h"
#include "ui/focusreveal.h"
#include "ui/wheelstep.h"

#include <QKeyEvent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickWindow>
#include <QVariant>

namespace velmora {

namespace {

bool inside(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (const QQuickItem *up = item; up; up = up->parentItem())
        if (up == ancestor)
            return true;
    return false;
}

bool isStop(const QQuickItem *item)
{
    return item->activeFocusOnTab() && item->isVisible() && item->isEnabled();
}

// Bounds the walks along the focus chain: a window holds far fewer stops.
constexpr int chainLimit = 10000;

// A delegate may load its content over the next frames (an asynchronous
// loader): Tab must not pass it by for having no stop yet, so what it is
// still loading is loaded now.
void finishLoading(QQuickItem *item)
{
    constexpr int loaderLoading = 2; // Loader.Loading
    if (item->inherits("QQuickLoader") && item->property("status").toInt() == loaderLoading)
        item->setProperty("asynchronous", false); // completes the load at once
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        finishLoading(child);
}

} // namespace

void ListTab::setView(QQuickItem *view)
{
    if (view_ == view)
        return;
    if (view_)
        disconnect(view_, nullptr, this, nullptr);
    follow(nullptr);
    view_ = view;
    if (view_) {
        // The view moves its delegates as it creates them and measures them
        // (a delegate above the one in sight that grows moves those below).
        for (const char *moved : {SIGNAL(originYChanged()), SIGNAL(contentYChanged()), SIGNAL(contentHeightChanged())})
            connect(view_, moved, this, SLOT(viewMoved()));
    }
    followWindowOf(view_.data(), this,
                   [this](QQuickWindow *window) { moveEventFilter<QQuickWindow>(this, window_, window); });
    emit viewChanged();
}

bool ListTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window_ || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier)))
        return step(false);
    if (key->key() == Qt::Key_Tab)
        return step(true);
    return false;
}

int ListTab::rowOf(QQuickItem *item, QQuickItem **delegate) const
{
    const auto *content = view_->property("contentItem").value<QQuickItem *>();
    const auto *header = view_->property("headerItem").value<QQuickItem *>();
    const auto *footer = view_->property("footerItem").value<QQuickItem *>();
    for (QQuickItem *up = item; up && content; up = up->parentItem()) {
        if (up->parentItem() != content)
            continue;
        if (up == header || up == footer)
            return noRow;
        if (delegate)
            *delegate = up;
        // A pooled delegate stands at no row.
        const QPointF middle = up->position() + up->boundingRect().center();
        int row = -1;
        QMetaObject::invokeMethod(view_, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, middle.x()),
                                  Q_ARG(qreal, middle.y()));
        QQuickItem *at = nullptr;
        if (row >= 0)
            QMetaObject::invokeMethod(view_, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, at), Q_ARG(int, row));
        return at == up ? row : pooledDelegate;
    }
    return noRow;
}

QQuickItem *ListTab::shownDelegate(int row) const
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(view_, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
    return item && item->isVisible() ? item : nullptr;
}

QQuickItem *ListTab::delegateAt(int row)
{
    // The row becomes the view's current one: a list view keeps its current
    // item created and out of its pool of delegates for reuse, however far
    // the view is scrolled from it, so the delegate keeps the focus it is
    // given. Qt 6.4: setting it moves the view by itself, though: the delegate takes
    // the view's focus (which FocusReveal shows, at its top when it is
    // taller than the view) and the view follows its current item until a
    // program sets contentY. Both are undone here, by setting contentY back:
    // the delegate is placed below (positionViewAtIndex for a row without
    // one) and its stop is shown by FocusReveal, and nothing moves the view
    // after.
    const QVariant y = view_->property("contentY");
    view_->setProperty("currentIndex", row);
    view_->setProperty("contentY", y);
    if (!shownDelegate(row)) {
        QMetaObject::invokeMethod(view_, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 3 /* Contain */));
        WheelStep::noteScrolled(view_);
    }
    // A delegate the view is still incubating over frames (asynchronously,
    // as inside an asynchronous loader) is finished now, however long that
    // takes, not passed by: the engine incubates what it has begun a little
    // at a time until the delegate is there or nothing is left to incubate.
    QQmlIncubationController *incubation = qmlEngine(view_) ? qmlEngine(view_)->incubationController() : nullptr;
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(view_, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
    while (!item && incubation && incubation->incubatingObjectCount() > 0) {
        incubation->incubateFor(5);
        QMetaObject::invokeMethod(view_, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
    }
    if (!item) {
        // Created without an incubation controller at work (or no longer
        // there): the view lays itself out for where it now stands.
        view_->ensurePolished();
        QMetaObject::invokeMethod(view_, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
    }
    return shownDelegate(row);
}

QQuickItem *ListTab::stopAt(int row, bool forward)
{
    QQuickItem *item = delegateAt(row);
    if (!item)
        return nullptr;
    finishLoading(item);
    QQuickItem *first = isStop(item) ? item : item->nextItemInFocusChain(true);
    if (!first || !inside(first, item))
        return nullptr;
    QQuickItem *stop = first;
    if (!forward) {
        for (int i = 0; i < chainLimit; ++i) {
            QQuickItem *next = stop->nextItemInFocusChain(true);
            if (!next || next == first || !inside(next, item))
                break;
            stop = next;
        }
    }
    return stop;
}

void ListTab::follow(QQuickItem *delegate)
{
    if (view_)
        disconnect(view_, SIGNAL(contentYChanged()), this, SLOT(viewScrolled()));
    followed_ = view_ ? delegate : nullptr;
    // The view scrolled by anything else (the wheel, the keys, the scroll
    // bar) lets the delegate go.
    if (followed_)
        connect(view_, SIGNAL(contentYChanged()), this, SLOT(viewScrolled()));
}

void ListTab::viewScrolled()
{
    if (!FocusReveal::isRevealing())
        follow(nullptr);
}

void ListTab::viewMoved()
{
    if (!followed_ || checkPosted_)
        return;
    checkPosted_ = true;
    QMetaObject::invokeMethod(this, &ListTab::keepInSight, Qt::QueuedConnection);
}

void ListTab::keepInSight()
{
    checkPosted_ = false;
    if (!followed_ || !window_ || !view_)
        return;
    QQuickItem *focused = window_->activeFocusItem();
    QQuickItem *delegate = nullptr;
    if (!focused || rowOf(focused, &delegate) < 0 || delegate != followed_) {
        follow(nullptr);
        return;
    }
    FocusReveal::revealIn(view_, focused);
}

void ListTab::focusStop(QQuickItem *stop, Qt::FocusReason reason)
{
    stop->forceActiveFocus(reason);
    QQuickItem *delegate = nullptr;
    rowOf(stop, &delegate);
    follow(delegate);
}

bool ListTab::step(bool forward)
{
    if (!view_ || !window_ || !view_->isVisible())
        return false;
    QQuickItem *focused = window_->activeFocusItem();
    const int count = view_->property("count").toInt();
    if (!focused || count <= 0)
        return false;
    const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    const int way = forward ? 1 : -1;
    QQuickItem *next = focused->nextItemInFocusChain(forward);
    if (!next || next == focused)
        return false;

    QQuickItem *delegate = nullptr;
    const int row = rowOf(focused, &delegate);
    if (row == noRow) {
        // Into the rows: at the first, or at the last from after them. From
        // the view's own header (forward) or footer (back) the rows come
        // next even while the view has created no delegate yet, as when the
        // answer has just come in (Qt 6.4: a list view creates the
        // delegates of new rows at its next polish): it lays them out first. (Only past
        // the header's or footer's last stop: its other stops come first.)
        const auto inPart = [&](const char *part) {
            auto *item = view_->property(part).value<QQuickItem *>();
            return item && inside(focused, item) && !inside(next, item);
        };
        if (rowOf(next) == noRow && (forward ? inPart("headerItem") : inPart("footerItem"))) {
            QMetaObject::invokeMethod(view_, "forceLayout");
            next = focused->nextItemInFocusChain(forward);
        }
        if (!next || rowOf(next) == noRow)
            return false;
        for (int at = forward ? 0 : count - 1; at >= 0 && at < count; at += way)
            if (QQuickItem *stop = stopAt(at, forward)) {
                focusStop(stop, reason);
                return true;
            }
        return false;
    }

    // Another stop inside the same delegate comes first.
    if (row < 0 || inside(next, delegate))
        return false;
    for (int at = row + way; at >= 0 && at < count; at += way)
        if (QQuickItem *stop = stopAt(at, forward)) {
            focusStop(stop, reason);
            return true;
        }

    // Past the last row (or before the first): the next stop outside the
    // delegates, inside the area that keeps Tab to itself (its "tabArea"
    // property) when the view lies in one: the chain wraps round the window
    // and so comes back into the area at its other end.
    QQuickItem *area = view_->parentItem();
    while (area && !area->property("tabArea").toBool())
        area = area->parentItem();
    for (int i = 0; i < chainLimit && next && next != focused; ++i) {
        if (rowOf(next) == noRow && (!area || inside(next, area))) {
            next->forceActiveFocus(reason);
            return true;
        }
        next = next->nextItemInFocusChain(forward);
    }
    return wrapRound(forward, reason);
}

bool ListTab::wrapRound(bool forward, Qt::FocusReason reason)
{
    // The rows hold the area's only stops (or the window's, outside an
    // area): the chain would go on to whichever delegate the view created
    // first, but the first stop of the page is the first row's (and the
    // last, the last row's). The view goes to that end, its header (or
    // footer) in sight, and shows the stop.
    const int count = view_->property("count").toInt();
    const int way = forward ? 1 : -1;
    for (int at = forward ? 0 : count - 1; at >= 0 && at < count; at += way) {
        QQuickItem *stop = stopAt(at, forward);
        if (!stop)
            continue;
        const double top = view_->property("originY").toDouble();
        WheelStep::scrollTo(view_, forward ? top : top + view_->property("contentHeight").toDouble());
        FocusReveal::revealIn(view_, stop);
        focusStop(stop, reason);
        return true;
    }
    return false;
}

} // namespace velmora
