/*
 * Turns a boot attempt into state that QML reads and follows through one changed() signal. start()
 * launches run() without waiting for it; run() awaits the boot function and sorts the outcome into
 * a session, a blocked notice or an error text. Each attempt first clears the texts, so a retry
 * never shows those of the failure before it.
 */
#include "app/appboot.h"

#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/boot/boot.h"
#include "core/net/request.h"
#include "core/system/externalapps.h"
#include "ui/updateprompt.h"

#include <QJSEngine>

namespace velmora {

const QString unexpectedErrorText = QStringLiteral("خطای غیرمنتظره رخ داد");

AppBoot *AppBoot::instance()
{
    static AppBoot *boot = new AppBoot();
    return boot;
}

AppBoot *AppBoot::create(QQmlEngine *, QJSEngine *)
{
    AppBoot *boot = instance();
    // The QML engine would otherwise own what a singleton factory returns and delete it, while
    // instance() goes on handing out the same pointer.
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
    // Set before the first suspension, so a second call made while the boot is awaited returns at
    // the test above.
    running_ = true;
    phase_ = Phase::Booting;
    title_.clear();
    message_.clear();
    url_.clear();
    updateEndpoint_.clear();
    emit changed();
    try {
        auto booting = boot_ ? boot_() : bootstrap();
        BootResult result = co_await std::move(booting);
        session_ = new Session(std::move(result), this);
        phase_ = Phase::Ready;
    } catch (const BlockedError &e) {
        phase_ = Phase::Blocked;
        title_ = e.title();
        message_ = e.message();
        url_ = e.url().value_or(QString());
        updateEndpoint_ = e.updateEndpoint().value_or(QString());
    } catch (const BootError &e) {
        phase_ = Phase::Failed;
        message_ = e.message();
    } catch (...) {
        AppLog::uncaught(std::current_exception());
        phase_ = Phase::Failed;
        message_ = unexpectedErrorText;
    }
    running_ = false;
    emit changed();
}

void AppBoot::openSite(const QString &url)
{
    // The one way out to the browser: http and https only, never the shell's
    // own reading of the text.
    spawn(openExternal(url));
}

void AppBoot::showRequiredUpdate(QObject *context)
{
    if (phase_ != Phase::Blocked)
        return;
    // run() stored absent values as empty strings; this turns them back into nullopt for the
    // dialog.
    const auto given = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); };
    showUpdateDialog(context, given(updateEndpoint_), given(url_), true, given(title_));
}

void AppBoot::reset()
{
    delete session_.data();
    session_ = nullptr;
    phase_ = Phase::Booting;
    running_ = false;
    title_.clear();
    message_.clear();
    url_.clear();
    updateEndpoint_.clear();
    emit changed();
}

} // namespace velmora
