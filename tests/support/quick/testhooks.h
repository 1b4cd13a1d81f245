#pragma once

#include <QObject>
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

private:
    using QObject::QObject;
};

} // namespace velmora::testing
