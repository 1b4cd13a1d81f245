#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Tells when the mouse is pressed in the window outside a group of items
// (a field and the panel that belongs to it), while active. The press itself
// goes on to whatever is under the pointer.
class TapRegion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    // Another item of the region (hidden items do not count).
    Q_PROPERTY(QQuickItem *extra READ extra WRITE setExtra NOTIFY extraChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    explicit TapRegion(QObject *parent = nullptr);

    QQuickItem *target() const { return target_; }
    void setTarget(QQuickItem *item);
    QQuickItem *extra() const { return extra_; }
    void setExtra(QQuickItem *item);
    bool active() const { return active_; }
    void setActive(bool active);

    // Whether the point of the window lies inside one of the items.
    bool contains(const QPointF &scenePoint) const;

signals:
    void targetChanged();
    void extraChanged();
    void activeChanged();
    void tappedOutside();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();

    QPointer<QQuickItem> target_;
    QPointer<QQuickItem> extra_;
    QPointer<QQuickWindow> window_;
    bool active_ = false;
};

} // namespace velmora
