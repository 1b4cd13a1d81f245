#include "shell/focuswrap.h"
#include "ui/eventfilter.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace velmora {

namespace {

bool isInside(const QQuickItem *item, const QQuickItem *area)
{
    for (const QQuickItem *up = item; up; up = up->parentItem())
        if (up == area)
            return true;
    return false;
}

} // namespace

FocusWrap::FocusWrap(QObject *parent) : QObject(parent) { }

void FocusWrap::setArea(QQuickItem *area)
{
    if (area_ == area)
        return;
    if (area_)
        disconnect(area_, nullptr, this, nullptr);
    area_ = area;
    if (area_) {
        connect(area_, &QQuickItem::windowChanged, this, &FocusWrap::watchWindow);
        // Marks it for the lists that move Tab themselves (ListTab).
        area_->setProperty("tabArea", true);
    }
    watchWindow(area_ ? area_->window() : nullptr);
    emit areaChanged();
}

void FocusWrap::watchWindow(QQuickWindow *window)
{
    moveEventFilter<QQuickWindow>(this, window_, window);
}

QQuickItem *FocusWrap::nextInArea(QQuickItem *area, QQuickItem *from, bool forward)
{
    if (!area || !from)
        return nullptr;
    // The window's chain wraps at its end, so following it from inside the
    // area comes back into the area at its first (or last) item. The chain
    // is finite: stop when it comes round to where it began.
    QQuickItem *first = nullptr;
    for (QQuickItem *item = from->nextItemInFocusChain(forward); item && item != first;
         item = item->nextItemInFocusChain(forward)) {
        if (item == from)
            return nullptr;
        if (item != area && isInside(item, area))
            return item;
        if (!first)
            first = item;
    }
    return nullptr;
}

bool FocusWrap::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || watched != window_ || !area_)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool backward =
        key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if (key->key() != Qt::Key_Tab && !backward)
        return false;
    QQuickItem *focused = window_->activeFocusItem();
    if (!focused || focused == area_ || !isInside(focused, area_))
        return false;
    QQuickItem *next = nextInArea(area_, focused, !backward);
    if (!next)
        return false;
    next->forceActiveFocus(Qt::TabFocusReason);
    return true;
}

} // namespace velmora
