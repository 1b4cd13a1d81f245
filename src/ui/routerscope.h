#pragma once

#include "ui/approuter.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velmora {

// Provides the one router of the main view to every view and dialog below it:
// in QML the singleton RouterContext, whose go() is the navigation call of
// the pages. The main view installs the router after boot.
class RouterScope : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(RouterContext)
    QML_SINGLETON
    Q_PROPERTY(velmora::AppRouter *router READ router NOTIFY routerChanged)

public:
    static RouterScope *instance();
    static RouterScope *create(QQmlEngine *, QJSEngine *);

    // The router provided, or null before the main view installs one.
    AppRouter *router() const { return router_; }
    void provide(AppRouter *router);
    // The router provided; a StateError when there is none (a programming
    // error of the caller).
    static AppRouter &of();

    // Pushes the location on the provided router; false (and a log line) when
    // there is no router or the location does not parse.
    Q_INVOKABLE bool go(const QString &location);

    // Makes a new router, owned by the scope, and provides it (the main view
    // calls this once after boot); the router provided before is dropped.
    Q_INVOKABLE velmora::AppRouter *start();
    // Drops the router that start() made.
    Q_INVOKABLE void stop();

signals:
    void routerChanged();

private:
    explicit RouterScope(QObject *parent = nullptr);

    QPointer<AppRouter> router_;
    QPointer<AppRouter> owned_;
};

} // namespace velmora
