#include "app/appboot.h"

#include "core/applog.h"
#include "core/boot.h"
#include "core/request.h"
#include "core/tasks.h"

#include <QJSEngine>

namespace velmora {

AppBoot *AppBoot::instance()
{
    static AppBoot *boot = new AppBoot();
    return boot;
}

AppBoot *AppBoot::create(QQmlEngine *, QJSEngine *)
{
    AppBoot *boot = instance();
    QJSEngine::setObjectOwnership(boot, QJSEngine::CppOwnership);
    return boot;
}

void AppBoot::start()
{
    spawn(run());
}

QCoro::Task<> AppBoot::run()
{
    if (running_ || session_)
        co_return;
    running_ = true;
    phase_ = Phase::Booting;
    title_.clear();
    message_.clear();
    url_.clear();
    emit changed();
    try {
        auto booting = bootstrap();
        BootResult result = co_await std::move(booting);
        session_ = new Session(std::move(result), this);
        phase_ = Phase::Ready;
    } catch (const BlockedError &e) {
        phase_ = Phase::Blocked;
        title_ = e.title();
        message_ = e.message();
        url_ = e.url().value_or(QString());
    } catch (const BootError &e) {
        phase_ = Phase::Failed;
        message_ = e.message();
    } catch (...) {
        AppLog::uncaught(std::current_exception());
        phase_ = Phase::Failed;
        message_ = defaultErrorText;
    }
    running_ = false;
    emit changed();
}

} // namespace velmora
