#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Keeps Tab and Shift+Tab inside an area of the window: from the area's last
// item that takes the focus by Tab, Tab goes on to its first, and Shift+Tab
// from the first to the last, rather than out to the rest of the window.
// Outside the area the keys work as usual. Items take part as Qt Quick's own
// traversal has them (activeFocusOnTab, visible and enabled).
class FocusWrap : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *area READ area WRITE setArea NOTIFY areaChanged)

public:
    explicit FocusWrap(QObject *parent = nullptr);

    QQuickItem *area() const { return area_; }
    void setArea(QQuickItem *area);

    // The item that Tab (forward) or Shift+Tab leads to from the item, kept
    // inside the area; null when the area has no other such item.
    static QQuickItem *nextInArea(QQuickItem *area, QQuickItem *from, bool forward);

signals:
    void areaChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow(QQuickWindow *window);

    QPointer<QQuickItem> area_;
    QPointer<QQuickWindow> window_;
};

} // namespace velmora
