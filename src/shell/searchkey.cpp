/*
 * Filters the events of the window that holds the scope item, and turns a FocusSearch key press
 * into a focus change to the target.
 */
#include "shell/searchkey.h"

#include "shell/shellrules.h"
#include "ui/eventfilter.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace velmora {

SearchKey::SearchKey(QObject *parent) : QObject(parent) { }

void SearchKey::setScope(QQuickItem *scope)
{
    if (scope_ == scope)
        return;
    // Cuts the old scope's connections to this object, so that its window changes no longer move
    // the filter.
    if (scope_)
        disconnect(scope_, nullptr, this, nullptr);
    scope_ = scope;
    followWindowOf(scope_.data(), this,
                   [this](QQuickWindow *window) { moveEventFilter<QQuickWindow>(this, window_, window); });
    emit scopeChanged();
}

void SearchKey::setTarget(QQuickItem *target)
{
    if (target_ == target)
        return;
    target_ = target;
    emit targetChanged();
}

bool SearchKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || watched != window_ || !scope_ || !target_)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (shellKeyAction(key->key(), key->modifiers()) != ShellKeyAction::FocusSearch)
        return false;
    QQuickItem *focused = window_->activeFocusItem();
    // isAncestorOf() is false for the item itself, so focus on the scope needs its own test.
    if (!focused || (focused != scope_ && !scope_->isAncestorOf(focused)))
        return false;
    target_->forceActiveFocus(Qt::ShortcutFocusReason);
    return true;
}

} // namespace velmora
