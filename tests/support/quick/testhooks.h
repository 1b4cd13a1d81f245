#pragma once

#include <QColor>
#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velmora::testing {

// What Qt Quick tests may do to the core that views only read: the singleton
// TestHooks of the test module Velmora.Testing.
class TestHooks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static TestHooks *create(QQmlEngine *, QJSEngine *);

    // The download manager's count of queued and downloading items.
    Q_INVOKABLE void setActiveDownloads(int count);

    // The WCAG ratio of `foreground` (its alpha blended) over `background`.
    Q_INVOKABLE double contrast(const QColor &foreground, const QColor &background) const;
    // What readability.h finds unreadable under `root`.
    Q_INVOKABLE QStringList unreadableTexts(QQuickItem *root) const;

private:
    using QObject::QObject;
};

} // namespace velmora::testing
