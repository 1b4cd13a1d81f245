/*
 * Turns a modal dialog into something a coroutine can await. confirm and form describe the dialog
 * as a map and pass it to ask, which files a Pending under a new number, calls show on the
 * attached host and suspends. The host reports back through opened and settle with that number.
 * The Pending keeps the first value and wakes ask, which removes the entry and returns the value
 * for confirm or form to check by type.
 */
#include "ui/dialogservice.h"

#include "core/base/applog.h"

#include <QCoroSignal>
#include <QJSEngine>
#include <QJSValue>

namespace velmora {

// One request on its way: settled once, with the dialog's value. The
// waiting state resumes from the event loop, never inside the dialog's own
// closing.
class DialogService::Pending : public QObject
{
    Q_OBJECT

public:
    bool done = false;
    QVariant value;

    void settle(const QVariant &v)
    {
        if (done)
            return;
        done = true;
        value = v;
        // done and value are set before the signal is queued, so ask finds the value ready when it
        // resumes, and can skip the wait when the host settles inside show.
        QMetaObject::invokeMethod(this, &Pending::settled, Qt::QueuedConnection);
    }

signals:
    void settled();
};

namespace {

DialogService *&replacement()
{
    static DialogService *service = nullptr;
    return service;
}

} // namespace

DialogService *DialogService::processWide()
{
    static DialogService *service = new DialogService;
    return service;
}

DialogService::DialogService(QObject *parent) : QObject(parent) { }

DialogService::~DialogService()
{
    // Whoever still waits hears "no".
    const auto pending = pending_;
    for (const auto &request : pending)
        request->settle({});
}

DialogService *DialogService::instance()
{
    return replacement() ? replacement() : processWide();
}

void DialogService::setInstance(DialogService *service)
{
    replacement() = service;
}

DialogService *DialogService::create(QQmlEngine *, QJSEngine *)
{
    DialogService *service = processWide();
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

QCoro::Task<bool> DialogService::confirm(QString confirmLabel, QString title, QString message)
{
    auto answer = ask({{QStringLiteral("kind"), QStringLiteral("confirm")},
                       {QStringLiteral("confirmLabel"), confirmLabel},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("message"), message}});
    const QVariant value = co_await std::move(answer);
    // The type is checked first because toBool() also converts other types: the string "yes" would
    // count as true.
    co_return value.typeId() == QMetaType::Bool &&value.toBool();
}

QCoro::Task<std::optional<QVariantMap>> DialogService::form(QUrl source, QVariantMap properties, bool dismissible)
{
    auto answer = ask({{QStringLiteral("kind"), QStringLiteral("form")},
                       {QStringLiteral("source"), source},
                       {QStringLiteral("properties"), properties},
                       {QStringLiteral("dismissible"), dismissible}});
    const QVariant value = co_await std::move(answer);
    if (value.typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    co_return value.toMap();
}

QCoro::Task<QVariant> DialogService::ask(QVariantMap dialog)
{
    if (!host_) {
        AppLog::write(QStringLiteral("dialog not shown, no dialog host: ")
                      + dialog.value(QStringLiteral("kind")).toString());
        co_return QVariant();
    }
    // The service can be destroyed during the wait, so its members are touched afterwards only
    // through this guard; the result comes from the local shared pointer.
    const QPointer<DialogService> self(this);
    const int request = ++lastRequest_;
    const auto pending = std::make_shared<Pending>();
    // Filed before show is called, since the host may call opened or settle from inside it and
    // both look the number up here.
    pending_.insert(request, pending);
    if (!QMetaObject::invokeMethod(host_, "show", Q_ARG(QVariant, request), Q_ARG(QVariant, dialog))) {
        AppLog::write(QStringLiteral("dialog not shown, the host cannot show it"));
        pending->settle({});
    }
    // The host may have settled it already (a form that cannot be made).
    if (!pending->done) {
        auto settled = qCoro(pending.get(), &Pending::settled);
        co_await std::move(settled);
    }
    if (self)
        self->pending_.remove(request);
    const QVariant value = pending->value;
    co_return value;
}

void DialogService::attach(QObject *host)
{
    host_ = host;
}

void DialogService::opened(int request, QObject *route)
{
    const auto it = pending_.constFind(request);
    if (it == pending_.constEnd() || !route)
        return;
    // A weak pointer, so the connection does not keep a finished request alive until its route is
    // destroyed.
    const std::weak_ptr<Pending> pending = it.value();
    // A route that goes without closing (its window went) answers "no".
    connect(route, &QObject::destroyed, this, [pending] {
        if (const auto p = pending.lock())
            p->settle({});
    });
}

// Numbers no longer in the hash are ignored. A script value is unwrapped first: a plain object
// becomes a QVariantMap, the type form() checks for, and undefined becomes an invalid value, which
// both callers of ask read as "no".
void DialogService::settle(int request, const QVariant &value)
{
    const auto it = pending_.constFind(request);
    if (it == pending_.constEnd())
        return;
    // A form's object comes from QML as a script value.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        it.value()->settle(value.value<QJSValue>().toVariant());
    else
        it.value()->settle(value);
}

} // namespace velmora

#include "dialogservice.moc"
