/*
 * Lets QML start a dialog without waiting for it: confirm and form each spawn a coroutine that
 * awaits the dialog service, then hand the result to answer.
 */
#include "support/quick/dialogprobe.h"

#include "core/base/tasks.h"
#include "ui/dialogservice.h"

#include <QJSEngine>
#include <QPointer>

namespace velmora::testing {

DialogProbe *DialogProbe::create(QQmlEngine *, QJSEngine *)
{
    // One instance serves every engine, so QML must not own or delete it.
    static DialogProbe *probe = new DialogProbe;
    QJSEngine::setObjectOwnership(probe, QJSEngine::CppOwnership);
    return probe;
}

void DialogProbe::confirm(const QString &confirmLabel, const QString &title, const QString &message)
{
    // The lambda captures nothing: by-value parameters live in the coroutine's frame, while
    // captures would die with the temporary lambda.
    spawn([](QPointer<DialogProbe> self, QString label, QString heading, QString text) -> QCoro::Task<> {
        auto asked = DialogService::instance()->confirm(label, heading, text);
        const bool yes = co_await std::move(asked);
        if (self)
            self->answer(yes);
    }(this, confirmLabel, title, message));
}

void DialogProbe::form(const QUrl &source, const QVariantMap &properties, bool dismissible)
{
    spawn([](QPointer<DialogProbe> self, QUrl url, QVariantMap initial, bool closable) -> QCoro::Task<> {
        auto asked = DialogService::instance()->form(url, initial, closable);
        const auto result = co_await std::move(asked);
        if (self)
            self->answer(result ? QVariant(*result) : QVariant());
    }(this, source, properties, dismissible));
}

void DialogProbe::answer(const QVariant &value)
{
    // Both fields change before the signal, so a handler reads a matching pair.
    ++answered_;
    lastAnswer_ = value;
    emit answeredChanged();
}

} // namespace velmora::testing
