/*
 * Keeps one process-wide pointer to the current router and sends navigation through it, for C++ by
 * instance() and of(), for QML by create(). start() makes a router that the scope owns and hands
 * it to provide(), which swaps the pointer and tells listeners.
 */
#include "ui/routerscope.h"

#include "core/base/applog.h"
#include "core/base/errors.h"
#include "ui/location.h"

#include <QJSEngine>

namespace velmora {

RouterScope::RouterScope(QObject *parent) : QObject(parent) { }

RouterScope *RouterScope::instance()
{
    static RouterScope *scope = new RouterScope;
    return scope;
}

RouterScope *RouterScope::create(QQmlEngine *, QJSEngine *)
{
    RouterScope *scope = instance();
    // Without this the QML engine could take ownership and delete the static instance.
    QJSEngine::setObjectOwnership(scope, QJSEngine::CppOwnership);
    return scope;
}

void RouterScope::provide(AppRouter *router)
{
    if (router == router_)
        return;
    if (router_)
        disconnect(router_, nullptr, this, nullptr);
    router_ = router;
    // A QPointer is already null when destroyed is emitted, so listeners then read no router.
    if (router)
        connect(router, &QObject::destroyed, this, &RouterScope::routerChanged);
    emit routerChanged();
}

AppRouter &RouterScope::of()
{
    AppRouter *router = instance()->router();
    if (!router)
        throw StateError(QStringLiteral("no router is provided"));
    return *router;
}

bool RouterScope::go(const QString &location)
{
    if (!router_) {
        AppLog::write(QStringLiteral("router: go without a router: ") + location);
        return false;
    }
    return router_->push(location);
}

AppRouter *RouterScope::start()
{
    stop();
    owned_ = new AppRouter(this);
    provide(owned_);
    return owned_;
}

void RouterScope::stop()
{
    if (!owned_)
        return;
    AppRouter *old = owned_;
    owned_ = nullptr;
    // Withdrawn before the delete, so listeners let go while the router still exists; a router
    // provided from elsewhere stays in place.
    if (router_ == old)
        provide(nullptr);
    delete old;
}

} // namespace velmora
