#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace velmora {

// Brings what takes the keyboard focus into view: when the focus moves to
// an item inside the target Flickable (Tab, Shift+Tab), every Flickable
// from the item up to the target, the target included, scrolls the least
// it takes to show the item (a shelf sideways, then the page), with a
// margin around it (the item's top when it is taller than the view).
class FocusReveal : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)

public:
    using QObject::QObject;

    QQuickItem *target() const { return target_; }
    void setTarget(QQuickItem *target);
    // Scrolls the Flickables from `item` up to `until` to show it.
    static void reveal(QQuickItem *item, QQuickItem *until);
    // Scrolls `flickable` alone the least it takes to show `item`, which lies
    // inside its content; whether it moved.
    static bool revealIn(QQuickItem *flickable, QQuickItem *item);
    // Whether a Flickable is being scrolled to show an item now: a move of
    // its contentY that is not the user's.
    static bool isRevealing();

signals:
    void targetChanged();

private:
    void watchWindow(QQuickWindow *window);
    void focusMoved();

    QPointer<QQuickItem> target_;
    QPointer<QQuickWindow> window_;
};

} // namespace velmora
