#include "ui/keyrules.h"
#include "ui/eventfilter.h"

#include <QHash>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickWindow>
#include <QVariant>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

// The hold at the top of each scroll view, by the view.
QHash<const QQuickItem *, WheelStep *> &wheelSteps()
{
    static QHash<const QQuickItem *, WheelStep *> steps;
    return steps;
}

// Whether the item and every item above it are shown.
bool shown(const QQuickItem *item)
{
    for (; item; item = item->parentItem())
        if (!item->isVisible() || item->opacity() <= 0)
            return false;
    return true;
}

void lastPageScroll(QQuickItem *item, QQuickItem *&found)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (item->property("pageScroll").toBool())
        found = item;
    for (QQuickItem *child : item->childItems())
        lastPageScroll(child, found);
}

} // namespace

bool isPressKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & held)
        return false;
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

ScrollKey scrollKeyOf(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & held)
        return ScrollKey::None;
    switch (key) {
    case Qt::Key_Up: return ScrollKey::LineUp;
    case Qt::Key_Down: return ScrollKey::LineDown;
    case Qt::Key_PageUp: return ScrollKey::PageUp;
    case Qt::Key_PageDown: return ScrollKey::PageDown;
    case Qt::Key_Home: return ScrollKey::Home;
    case Qt::Key_End: return ScrollKey::End;
    default: return ScrollKey::None;
    }
}

double clampedY(double y, double viewHeight, double contentHeight, double originY)
{
    return std::clamp(y, originY, originY + std::max(0.0, contentHeight - viewHeight));
}

double scrolledByKey(ScrollKey key, double contentY, double viewHeight, double contentHeight, double originY)
{
    const double page = std::max(viewHeight - scrollsteps::pageKeep, viewHeight / 2);
    double y = contentY;
    switch (key) {
    case ScrollKey::None: break;
    case ScrollKey::LineUp: y -= scrollsteps::arrow; break;
    case ScrollKey::LineDown: y += scrollsteps::arrow; break;
    case ScrollKey::PageUp: y -= page; break;
    case ScrollKey::PageDown: y += page; break;
    case ScrollKey::Home: y = originY; break;
    case ScrollKey::End: y = originY + contentHeight; break;
    }
    return clampedY(y, viewHeight, contentHeight, originY);
}

double scrolledByWheel(int angleDeltaY, double contentY, double viewHeight, double contentHeight, double originY)
{
    const double notches = double(angleDeltaY) / scrollsteps::notchAngle;
    return clampedY(contentY - notches * scrollsteps::wheelNotch, viewHeight, contentHeight, originY);
}

bool isNotchedWheel(QPoint angleDelta, QPoint pixelDelta, Qt::ScrollPhase phase)
{
    return pixelDelta.isNull() && phase == Qt::NoScrollPhase && angleDelta.y() != 0 && angleDelta.x() == 0;
}

bool KeyRules::isPressKey(int key, int modifiers)
{
    return velmora::isPressKey(key, Qt::KeyboardModifiers(modifiers));
}

QQuickItem *KeyRules::pageScrollIn(QQuickItem *area)
{
    if (!area || !shown(area))
        return nullptr;
    QQuickItem *found = nullptr;
    lastPageScroll(area, found);
    return found;
}

bool KeyRules::scrollByKey(QQuickItem *view, int key, int modifiers)
{
    const ScrollKey k = scrollKeyOf(key, Qt::KeyboardModifiers(modifiers));
    if (!view || k == ScrollKey::None)
        return false;
    WheelStep::scrollTo(view,
                        scrolledByKey(k, view->property("contentY").toDouble(), view->height(),
                                      view->property("contentHeight").toDouble(),
                                      view->property("originY").toDouble()));
    return true;
}

WheelStep::~WheelStep()
{
    // Its view may be gone already (a WheelStep is its view's child).
    wheelSteps().removeIf([this](const auto &entry) { return entry.value() == this; });
}

void WheelStep::setTarget(QQuickItem *target)
{
    if (target_ == target)
        return;
    if (target_) {
        disconnect(target_, nullptr, this, nullptr);
        if (wheelSteps().value(target_) == this)
            wheelSteps().remove(target_);
    }
    moveEventFilter(this, target_, target);
    hold_ = Hold::Top;
    if (target_) {
        wheelSteps().insert(target_, this);
        connect(target_, &QObject::destroyed, this, [this, view = target_.data()] {
            if (wheelSteps().value(view) == this)
                wheelSteps().remove(view);
        });
        noteContent();
        connect(target_, SIGNAL(contentYChanged()), this, SLOT(contentMoved()));
        for (const char *changed : {SIGNAL(originYChanged()), SIGNAL(contentHeightChanged()), SIGNAL(heightChanged())})
            connect(target_, changed, this, SLOT(contentChanged()));
        // A drag or a fling is the user's: held again where it ends at the top.
        connect(target_, SIGNAL(movementEnded()), this, SLOT(userMoved()));
    }
    emit targetChanged();
}

void WheelStep::scrollTo(QQuickItem *view, double y)
{
    if (!view)
        return;
    const double top = view->property("originY").toDouble();
    const double height = view->property("contentHeight").toDouble();
    y = clampedY(y, view->height(), height, top);
    // Where the user asked to go, read before the move: a list view makes
    // the rows it moves to at once, and their measured heights move its
    // ends.
    const bool toTop = y <= top + 0.5;
    const bool toEnd = !toTop && y >= clampedY(top + height, view->height(), height, top) - 0.5;
    QMetaObject::invokeMethod(view, "cancelFlick");
    view->setProperty("contentY", y);
    if (WheelStep *step = wheelSteps().value(view)) {
        step->userMoved();
        if (toTop)
            step->hold_ = Hold::Top;
        else if (toEnd && view->property("count").isValid())
            step->hold_ = Hold::End;
        if (step->hold_ != Hold::None)
            step->contentChanged();
    }
}

void WheelStep::noteScrolled(QQuickItem *view)
{
    if (WheelStep *step = wheelSteps().value(view))
        step->userMoved();
}

double WheelStep::endY() const
{
    return clampedY(target_->property("originY").toDouble() + target_->property("contentHeight").toDouble(),
                    target_->height(), target_->property("contentHeight").toDouble(),
                    target_->property("originY").toDouble());
}

WheelStep::Hold WheelStep::holdHere() const
{
    const double y = target_->property("contentY").toDouble();
    if (std::abs(y - target_->property("originY").toDouble()) <= 0.5)
        return Hold::Top;
    // Only a list view's end moves as its rows are measured; another
    // Flickable's grows only with new content, which is not followed.
    if (std::abs(y - endY()) <= 0.5 && target_->property("count").isValid())
        return Hold::End;
    return Hold::None;
}

bool WheelStep::userHolds() const
{
    // Dragged or flung, or its scroll bar pressed.
    if (target_->property("moving").toBool())
        return true;
    const QList<QQuickItem *> children = target_->childItems();
    for (const QQuickItem *child : children)
        if (child->inherits("QQuickScrollBar") && child->property("pressed").toBool())
            return true;
    return false;
}

void WheelStep::noteContent()
{
    seenOrigin_ = target_->property("originY").toDouble();
    seenHeight_ = target_->property("contentHeight").toDouble();
    seenViewHeight_ = target_->height();
    seenCount_ = target_->property("count").toInt();
}

void WheelStep::userMoved()
{
    if (!target_)
        return;
    hold_ = holdHere();
    noteContent();
}

void WheelStep::contentMoved()
{
    if (restoring_ || !target_)
        return;
    if (userHolds()) {
        hold_ = Hold::None;
        return;
    }
    // A list view moved while its content changed: its own move (keeping
    // its rows in place as its head and rows are made and measured), which
    // the hold undoes. Another Flickable moves only when asked to (or back
    // within its bounds).
    if (target_->property("count").isValid()
        && (target_->property("originY").toDouble() != seenOrigin_
            || target_->property("contentHeight").toDouble() != seenHeight_ || target_->height() != seenViewHeight_)) {
        contentChanged();
        return;
    }
    // Moved by a program (a scroll into view): held where it rests.
    hold_ = holdHere();
    noteContent();
}

void WheelStep::contentChanged()
{
    if (holdPosted_)
        return;
    holdPosted_ = true;
    QMetaObject::invokeMethod(this, &WheelStep::keepHold, Qt::QueuedConnection);
}

void WheelStep::keepHold()
{
    holdPosted_ = false;
    if (!target_)
        return;
    if (userHolds())
        hold_ = Hold::None;
    // Rows added to a list held at its end (the next page of a list that
    // loads as it is scrolled) leave it where it was: following them would
    // load the next page, and the next.
    const QVariant count = target_->property("count");
    if (hold_ == Hold::End && count.isValid() && count.toInt() != seenCount_)
        hold_ = Hold::None;
    // A few rounds: going to the end makes rows there, whose measured
    // heights move the end again.
    for (int round = 0; round < 4 && hold_ != Hold::None; ++round) {
        const double y = hold_ == Hold::Top ? target_->property("originY").toDouble() : endY();
        if (std::abs(target_->property("contentY").toDouble() - y) <= 0.5)
            break;
        restoring_ = true;
        QMetaObject::invokeMethod(target_, "cancelFlick");
        target_->setProperty("contentY", y);
        restoring_ = false;
        target_->ensurePolished();
    }
    noteContent();
}

bool WheelStep::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || watched != target_)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (!isNotchedWheel(wheel->angleDelta(), wheel->pixelDelta(), wheel->phase()))
        return false;
    scrollTo(target_,
             scrolledByWheel(wheel->angleDelta().y(), target_->property("contentY").toDouble(), target_->height(),
                             target_->property("contentHeight").toDouble(), target_->property("originY").toDouble()));
    wheel->accept();
    return true;
}

double revealedStart(double viewStart, double viewSize, double itemStart, double itemEnd, double margin,
                     double minStart, double maxStart)
{
    double start = viewStart;
    if (itemEnd - itemStart + 2 * margin > viewSize || itemStart - margin < viewStart)
        start = itemStart - margin;
    else if (itemEnd + margin > viewStart + viewSize)
        start = itemEnd + margin - viewSize;
    return std::clamp(start, minStart, std::max(minStart, maxStart));
}

namespace {

// Set while a Flickable scrolls to show what has the focus: not a scroll
// that lets ListTab's followed row go.
bool revealingFocus = false;

// Scrolls the Flickable the least it takes to show `box` (in its content's
// coordinates) with a margin around it; whether it moved.
bool revealInFlickable(QQuickItem *flickable, const QRectF &box)
{
    constexpr double margin = 24;
    bool moved = false;
    const auto axis = [&](const char *pos, const char *origin, const char *size, const char *before, const char *after,
                          double viewSize, double from, double to) {
        const double extent = flickable->property(size).toDouble();
        if (extent <= 0)
            return;
        const double min = flickable->property(origin).toDouble() - flickable->property(before).toDouble();
        const double max =
            flickable->property(origin).toDouble() + extent + flickable->property(after).toDouble() - viewSize;
        if (max <= min)
            return;
        const double now = flickable->property(pos).toDouble();
        const double next = revealedStart(now, viewSize, from, to, std::min(margin, viewSize / 8), min, max);
        if (std::abs(next - now) > 0.5) {
            QMetaObject::invokeMethod(flickable, "cancelFlick");
            const bool was = revealingFocus;
            revealingFocus = true;
            flickable->setProperty(pos, next);
            revealingFocus = was;
            moved = true;
        }
    };
    axis("contentY", "originY", "contentHeight", "topMargin", "bottomMargin", flickable->height(), box.top(),
         box.bottom());
    axis("contentX", "originX", "contentWidth", "leftMargin", "rightMargin", flickable->width(), box.left(),
         box.right());
    if (moved)
        WheelStep::noteScrolled(flickable);
    return moved;
}

QRectF boxIn(const QQuickItem *item, const QQuickItem *other)
{
    return item->mapRectToItem(other, QRectF(0, 0, item->width(), item->height()));
}

QQuickItem *contentOf(const QQuickItem *flickable)
{
    return flickable->property("contentItem").value<QQuickItem *>();
}

// A Flickable that does not scroll itself (a list in a page, which the page
// moves and which places itself by the page's position).
bool isPlacedByItsPage(const QQuickItem *flickable)
{
    return !flickable->property("interactive").toBool();
}

} // namespace

void FocusReveal::setTarget(QQuickItem *target)
{
    if (target_ == target)
        return;
    if (target_)
        disconnect(target_, nullptr, this, nullptr);
    target_ = target;
    if (target_)
        connect(target_, &QQuickItem::windowChanged, this, &FocusReveal::watchWindow);
    watchWindow(target_ ? target_->window() : nullptr);
    emit targetChanged();
}

void FocusReveal::watchWindow(QQuickWindow *window)
{
    if (window_ == window)
        return;
    if (window_)
        disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    if (window_)
        connect(window_, &QQuickWindow::activeFocusItemChanged, this, &FocusReveal::focusMoved);
}

void FocusReveal::focusMoved()
{
    if (!window_ || !target_)
        return;
    QQuickItem *focused = window_->activeFocusItem();
    // A list placed by its page takes the focus back when the row that had
    // it goes (its page moved it away): nothing to show.
    if (focused && focused->inherits("QQuickFlickable") && isPlacedByItsPage(focused))
        return;
    for (QQuickItem *up = focused ? focused->parentItem() : nullptr; up; up = up->parentItem())
        if (up == target_) {
            reveal(focused, target_);
            return;
        }
}

void FocusReveal::reveal(QQuickItem *item, QQuickItem *until)
{
    for (QQuickItem *up = item ? item->parentItem() : nullptr; up; up = up->parentItem()) {
        if (up->inherits("QQuickFlickable") && (up == until || !isPlacedByItsPage(up)))
            if (QQuickItem *content = contentOf(up))
                revealInFlickable(up, boxIn(item, content));
        if (up == until)
            return;
    }
}

namespace {

bool listTabInside(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (const QQuickItem *up = item; up; up = up->parentItem())
        if (up == ancestor)
            return true;
    return false;
}

bool listTabIsStop(const QQuickItem *item)
{
    return item->activeFocusOnTab() && item->isVisible() && item->isEnabled();
}

// Bounds the walks along the focus chain: a window holds far fewer stops.
constexpr int listTabChainLimit = 10000;

// A row may make its content over the next frames (an asynchronous
// loader): Tab must not pass it by for having no stop yet, so what it is
// still making is made now.
void listTabFinishMaking(QQuickItem *item)
{
    constexpr int loaderLoading = 2; // Loader.Loading
    if (item->inherits("QQuickLoader") && item->property("status").toInt() == loaderLoading)
        item->setProperty("asynchronous", false); // completes the load at once
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        listTabFinishMaking(child);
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
        connect(view_, &QQuickItem::windowChanged, this, &ListTab::watchWindow);
        // The view moves its rows as it makes rows and measures them (in
        // its page, for a view placed by its page; in itself, for rows
        // above the one in sight that grow).
        for (const char *moved : {SIGNAL(originYChanged()), SIGNAL(contentYChanged()), SIGNAL(contentHeightChanged())})
            connect(view_, moved, this, SLOT(viewMoved()));
    }
    watchWindow(view_ ? view_->window() : nullptr);
    emit viewChanged();
}

void ListTab::watchWindow(QQuickWindow *window)
{
    moveEventFilter<QQuickWindow>(this, window_, window);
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

int ListTab::rowOf(QQuickItem *item, QQuickItem **row) const
{
    const auto *content = view_->property("contentItem").value<QQuickItem *>();
    const auto *header = view_->property("headerItem").value<QQuickItem *>();
    const auto *footer = view_->property("footerItem").value<QQuickItem *>();
    for (QQuickItem *up = item; up && content; up = up->parentItem()) {
        if (up->parentItem() != content)
            continue;
        if (up == header || up == footer)
            return noRow;
        if (row)
            *row = up;
        // A view the list keeps for reuse stands at no index.
        const QPointF middle = up->position() + up->boundingRect().center();
        int index = -1;
        QMetaObject::invokeMethod(view_, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, middle.x()),
                                  Q_ARG(qreal, middle.y()));
        QQuickItem *at = nullptr;
        if (index >= 0)
            QMetaObject::invokeMethod(view_, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, at), Q_ARG(int, index));
        return at == up ? index : unplacedRow;
    }
    return noRow;
}

QQuickItem *ListTab::pageOf() const
{
    if (!isPlacedByItsPage(view_))
        return nullptr;
    for (QQuickItem *up = view_->parentItem(); up; up = up->parentItem())
        if (up->inherits("QQuickFlickable"))
            return up;
    return nullptr;
}

QQuickItem *ListTab::shownRow(int index) const
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(view_, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    return item && item->isVisible() ? item : nullptr;
}

QQuickItem *ListTab::rowInView(int index)
{
    // The row becomes the view's current one: a list view keeps its current
    // row made and out of its pool of rows for reuse, however far the view
    // is scrolled from it, so the row keeps the focus it is given. Setting
    // it moves the view by itself, though: the row takes the view's focus
    // (which FocusReveal shows, at its top when it is taller than the view)
    // and the view follows its current row until a program sets contentY.
    // Both are undone here, by setting contentY back: the row is placed
    // below (positionViewAtIndex for a row not made) and its stop is shown
    // by FocusReveal, and nothing moves the view after.
    const QVariant y = view_->property("contentY");
    view_->setProperty("currentIndex", index);
    view_->setProperty("contentY", y);
    if (!shownRow(index)) {
        QMetaObject::invokeMethod(view_, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 3 /* Contain */));
        WheelStep::noteScrolled(view_);
    }
    // A row the view is still making over frames (asynchronously, as inside
    // an asynchronous loader) is finished now, however long that takes, not
    // passed by: the engine makes what it has begun a little at a time
    // until the row is there or nothing is left to make.
    QQmlIncubationController *making = qmlEngine(view_) ? qmlEngine(view_)->incubationController() : nullptr;
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(view_, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    while (!item && making && making->incubatingObjectCount() > 0) {
        making->incubateFor(5);
        QMetaObject::invokeMethod(view_, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    }
    if (!item) {
        // Made without an incubation controller at work (or no longer
        // there): the view lays itself out for where it now stands.
        view_->ensurePolished();
        QMetaObject::invokeMethod(view_, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    }
    return shownRow(index);
}

int ListTab::nearestShownRow(int index) const
{
    // A row the view shows, found in the middle of its window, then the
    // last one on the way to `index`.
    const double x = view_->property("contentX").toDouble() + view_->width() / 2;
    const double top = view_->property("contentY").toDouble();
    int found = -1;
    for (int i = 0; i <= 8 && found < 0; ++i) {
        QMetaObject::invokeMethod(view_, "indexAt", Q_RETURN_ARG(int, found), Q_ARG(qreal, x),
                                  Q_ARG(qreal, top + view_->height() * i / 8));
        if (found >= 0 && !shownRow(found))
            found = -1;
    }
    if (found < 0)
        return -1;
    const int way = index > found ? 1 : -1;
    while (found != index && shownRow(found + way))
        found += way;
    return found;
}

QQuickItem *ListTab::rowInPage(int index, QQuickItem *page)
{
    QQuickItem *content = contentOf(page);
    QQuickItem *holder = view_->parentItem();
    const int count = view_->property("count").toInt();
    if (!content || !holder || count <= 0)
        return nullptr;
    // What lies between the view and the page lays itself out now, so that
    // the page's height and the view's place in it are those of the rows
    // made so far, and the view has made the rows for where it stands.
    const auto layOut = [&] {
        if (QQuickItem *item = shownRow(index))
            listTabFinishMaking(item);
        for (QQuickItem *up = view_; up && up != content; up = up->parentItem())
            up->ensurePolished();
    };
    const auto at = [&](const char *name) { return view_->property(name).toDouble(); };
    bool stood = false;
    for (int attempt = 0; attempt < 12; ++attempt) {
        layOut();
        if (QQuickItem *item = shownRow(index)) {
            // The view shows its rows where they lie in the page: the row is
            // in sight once the page no longer moves for it.
            if (!revealInPage(page, boxIn(item, content)))
                return item;
            continue;
        }
        // The row is not made: the page moves to where it should lie, by the
        // nearest row the view shows and the rows' mean height, and places
        // the view there, which makes the rows around.
        const int near = nearestShownRow(index);
        const double spacing = at("spacing");
        const double pitch = (at("contentHeight") + spacing) / count;
        double top = 0;
        if (near < 0) {
            // Where the page places the view's content in the item holding it.
            const double start = view_->y() - (at("contentY") - at("originY"));
            top = start + index * pitch;
        } else {
            const QRectF known = boxIn(shownRow(near), holder);
            top = index > near ? known.bottom() + spacing + (index - near - 1) * pitch
                               : known.top() - (near - index) * pitch;
        }
        const QRectF guess(0, top, holder->width(), std::max(1.0, pitch - spacing));
        if (revealInPage(page, holder->mapRectToItem(content, guess))) {
            stood = false;
        } else {
            // In sight already: the view is yet to make it, or stands where
            // its page did not place it (a view can move itself back into
            // its bounds): a move of the page places it again.
            if (stood)
                break;
            stood = true;
            const double y = page->property("contentY").toDouble();
            const bool was = revealing_;
            revealing_ = true;
            page->setProperty("contentY", y > page->property("originY").toDouble() ? y - 1 : y + 1);
            page->setProperty("contentY", y);
            revealing_ = was;
        }
    }
    return shownRow(index);
}

QQuickItem *ListTab::stopAt(int index, bool forward)
{
    QQuickItem *page = pageOf();
    QQuickItem *item = page ? rowInPage(index, page) : rowInView(index);
    if (!item)
        return nullptr;
    listTabFinishMaking(item);
    QQuickItem *first = listTabIsStop(item) ? item : item->nextItemInFocusChain(true);
    if (!first || !listTabInside(first, item))
        return nullptr;
    QQuickItem *stop = first;
    if (!forward) {
        for (int i = 0; i < listTabChainLimit; ++i) {
            QQuickItem *next = stop->nextItemInFocusChain(true);
            if (!next || next == first || !listTabInside(next, item))
                break;
            stop = next;
        }
    }
    if (page)
        showInPage(page, item, stop);
    return stop;
}

bool ListTab::revealInPage(QQuickItem *page, const QRectF &box)
{
    const bool was = revealing_;
    revealing_ = true;
    const bool moved = revealInFlickable(page, box);
    revealing_ = was;
    return moved;
}

void ListTab::showInPage(QQuickItem *page, QQuickItem *row, QQuickItem *stop)
{
    // The row, and the stop itself should the row be taller than the page.
    if (QQuickItem *content = contentOf(page)) {
        revealInPage(page, boxIn(row, content));
        revealInPage(page, boxIn(stop, content));
    }
}

void ListTab::follow(QQuickItem *row)
{
    if (followedPage_)
        disconnect(followedPage_, SIGNAL(contentYChanged()), this, SLOT(pageMoved()));
    followed_ = row;
    // A view that scrolls itself follows the row too: a row above the one
    // in sight that grows once made (rows above are made as Shift+Tab goes
    // up, and finish over the next frames) moves every row below it down
    // in the view, contentY staying where it was.
    followedPage_ = row ? (pageOf() ? pageOf() : view_.data()) : nullptr;
    if (!followedPage_) {
        followed_ = nullptr;
        return;
    }
    // The page scrolled by anything else (the wheel, the keys, the scroll
    // bar) lets the row go.
    connect(followedPage_, SIGNAL(contentYChanged()), this, SLOT(pageMoved()));
}

void ListTab::pageMoved()
{
    if (!revealing_ && !revealingFocus)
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
    if (!followed_ || !followedPage_ || !window_ || !view_)
        return;
    QQuickItem *focused = window_->activeFocusItem();
    QQuickItem *row = nullptr;
    if (!focused || rowOf(focused, &row) < 0 || row != followed_) {
        follow(nullptr);
        return;
    }
    if (followedPage_ == view_) {
        if (QQuickItem *content = contentOf(view_))
            revealInPage(view_, boxIn(focused, content));
        return;
    }
    showInPage(followedPage_, row, focused);
}

void ListTab::focusRow(QQuickItem *stop, Qt::FocusReason reason)
{
    stop->forceActiveFocus(reason);
    QQuickItem *row = nullptr;
    rowOf(stop, &row);
    follow(row);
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

    QQuickItem *row = nullptr;
    const int index = rowOf(focused, &row);
    if (index == noRow) {
        // Into the rows: at the first, or at the last from after them. From
        // the view's own header (forward) or footer (back) the rows come
        // next even while the view has made none of them yet, as when the
        // answer has just come in: the view lays them out first. (Only past
        // the part's last stop: the part's other stops come first.)
        const auto inPart = [&](const char *part) {
            auto *item = view_->property(part).value<QQuickItem *>();
            return item && listTabInside(focused, item) && !listTabInside(next, item);
        };
        if (rowOf(next) == noRow && (forward ? inPart("headerItem") : inPart("footerItem"))) {
            QMetaObject::invokeMethod(view_, "forceLayout");
            next = focused->nextItemInFocusChain(forward);
        }
        if (!next || rowOf(next) == noRow)
            return false;
        for (int at = forward ? 0 : count - 1; at >= 0 && at < count; at += way)
            if (QQuickItem *stop = stopAt(at, forward)) {
                focusRow(stop, reason);
                return true;
            }
        return false;
    }

    // Another stop inside the same row comes first.
    if (index < 0 || listTabInside(next, row))
        return false;
    for (int at = index + way; at >= 0 && at < count; at += way)
        if (QQuickItem *stop = stopAt(at, forward)) {
            focusRow(stop, reason);
            return true;
        }

    // Past the last row (or before the first): the next stop outside the
    // rows, inside the area that keeps Tab to itself (its "tabArea"
    // property) when the view lies in one: the chain wraps round the window
    // and so comes back into the area at its other end.
    QQuickItem *area = view_->parentItem();
    while (area && !area->property("tabArea").toBool())
        area = area->parentItem();
    for (int i = 0; i < listTabChainLimit && next && next != focused; ++i) {
        if (rowOf(next) == noRow && (!area || listTabInside(next, area))) {
            next->forceActiveFocus(reason);
            return true;
        }
        next = next->nextItemInFocusChain(forward);
    }
    return false;
}

} // namespace velmora
