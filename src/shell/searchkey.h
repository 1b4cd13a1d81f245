#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Ctrl+K from anywhere in the shell: the window's key presses are looked at
// before the focused item gets them, so a text box that holds the focus
// (where Ctrl+K would delete to the end of the line) cannot keep the key.
// Only while the focus is inside `scope`: a dialog above the shell keeps
// its keys.
class SearchKey : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)

public:
    explicit SearchKey(QObject *parent = nullptr);

    QQuickItem *scope() const { return scope_; }
    void setScope(QQuickItem *scope);
    // What takes the focus (the search field).
    QQuickItem *target() const { return target_; }
    void setTarget(QQuickItem *target);

signals:
    void scopeChanged();
    void targetChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickItem> scope_;
    QPointer<QQuickItem> target_;
    QPointer<QQuickWindow> window_;
};

} // namespace velmora
