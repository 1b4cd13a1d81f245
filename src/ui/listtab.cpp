#include "ui/listtab.h"
#include "ui/eventfilter.h"
#include "ui/focusreveal.h"
#include "ui/wheelstep.h"

#include <QKeyEvent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickWindow>
#include <QVariant>

#include <algorithm>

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

// Whether `a` comes before `b` in the order of the item tree (the order of
// the focus chain); both inside one item.
bool precedes(const QQuickItem *a, const QQuickItem *b)
{
    QList<const QQuickItem *> upA;
    QList<const QQuickItem *> upB;
    for (const QQuickItem *up = a; up; up = up->parentItem())
        upA.prepend(up);
    for (const QQuickItem *up = b; up; up = up->parentItem())
        upB.prepend(up);
    qsizetype common = 0;
    while (common < upA.size() && common < upB.size() && upA.at(common) == upB.at(common))
        ++common;
    if (common == upA.size() || common == upB.size())
        return common == upA.size() && common < upB.size(); // an ancestor comes first
    if (common == 0)
        return false;
    const QList<QQuickItem *> siblings = upA.at(common - 1)->childItems();
    return siblings.indexOf(upA.at(common)) < siblings.indexOf(upB.at(common));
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
        return rowOfDelegate(up);
    }
    return noRow;
}

int ListTab::rowOfDelegate(const QQuickItem *delegate) const
{
    // The current row's delegate first (the one Tab gave the focus to),
    // which the view keeps even where it has laid out no row about it.
    if (delegate == view_->property("currentItem").value<QQuickItem *>())
        return view_->property("currentIndex").toInt();
    const auto itemAt = [this](int row) {
        QQuickItem *at = nullptr;
        QMetaObject::invokeMethod(view_, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, at), Q_ARG(int, row));
        return at;
    };
    // Then the row at the delegate's middle, and the rows about it: while
    // the view lays out a delegate that has grown, the one above can still
    // overlap the middle of the next.
    const QPointF middle = delegate->position() + delegate->boundingRect().center();
    int guess = -1;
    QMetaObject::invokeMethod(view_, "indexAt", Q_RETURN_ARG(int, guess), Q_ARG(qreal, middle.x()),
                              Q_ARG(qreal, middle.y()));
    const int count = view_->property("count").toInt();
    if (guess < 0)
        guess = view_->property("currentIndex").toInt();
    guess = std::clamp(guess, 0, std::max(0, count - 1));
    // (The view lays out a few screens of rows at most.)
    constexpr int reach = 256;
    for (int off = 0; off < std::min(count, reach); ++off) {
        bool inRange = false;
        for (const int row : {guess - off, guess + off}) {
            if (row < 0 || row >= count)
                continue;
            inRange = true;
            if (itemAt(row) == delegate)
                return row;
        }
        if (!inRange)
            break;
    }
    // A pooled delegate stands at no row.
    return pooledDelegate;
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
    if (!item) {
        // Still none: the view had laid out no delegate there (as after it
        // placed its rows anew from its estimate while it was being laid
        // out); it goes to the row once more.
        QMetaObject::invokeMethod(view_, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 3 /* Contain */));
        WheelStep::noteScrolled(view_);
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
    // Only the user's scroll: the view's own moves (keeping its rows in
    // place or back within its bounds as it measures them, the hold of its
    // top or end) are what the delegate is kept in sight through.
    if (FocusReveal::isRevealing() || !view_)
        return;
    bool user = WheelStep::isScrolling() || view_->property("moving").toBool();
    const QList<QQuickItem *> children = view_->childItems();
    for (const QQuickItem *child : children)
        user = user || (child->inherits("QQuickScrollBar") && child->property("pressed").toBool());
    if (user)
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
        // (The chain wraps round the window: a stop of the same part that
        // comes before the focused one in the walk's way lies past its end.)
        const auto inPart = [&](const char *part) {
            auto *item = view_->property(part).value<QQuickItem *>();
            return item && inside(focused, item)
                && (!inside(next, item) || (forward ? precedes(next, focused) : precedes(focused, next)));
        };
        // The rows come next there even while the delegates in reach hold no
        // stop yet (their controls still loading): stopAt finishes them.
        const bool intoRows = forward ? inPart("headerItem") : inPart("footerItem");
        if (rowOf(next) == noRow && intoRows) {
            QMetaObject::invokeMethod(view_, "forceLayout");
            next = focused->nextItemInFocusChain(forward);
        }
        if (!intoRows && (!next || rowOf(next) == noRow))
            return false;
        for (int at = forward ? 0 : count - 1; at >= 0 && at < count; at += way)
            if (QQuickItem *stop = stopAt(at, forward)) {
                focusStop(stop, reason);
                return true;
            }
        return false;
    }

    // Another stop inside the same delegate comes first (the focus chain's
    // step), kept in sight as the view settles like the stops Tab gives
    // the focus to here: the focus may have come to the delegate otherwise
    // (a click, or back from outside the view) as the view was placing its
    // rows anew.
    if (row < 0)
        return false;
    if (inside(next, delegate)) {
        follow(delegate);
        return false;
    }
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
