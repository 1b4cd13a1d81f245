#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace velmora {

// The modal dialogs a page's state waits for: it co_awaits a confirmation
// or a form's result, and the root view's DialogHost draws the dialog with
// Dialogs (ConfirmDialog, AppDialog). Every request resolves exactly once,
// whichever way its dialog goes: the answer, or "no" (false, absent) when it
// is dismissed, cancelled, destroyed, cannot be made, or when no host is
// there to show it.
//
// Page states reach it as DialogService::instance(); tests put a double in
// its place with setInstance (tests/support/answeringdialogs.h).
class DialogService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    ~DialogService() override;

    // The service page states use: the one set by setInstance, else the
    // process-wide one.
    static DialogService *instance();
    // Puts a service in place (tests); null puts the process-wide one back.
    static void setInstance(DialogService *service);
    // QML's singleton: the process-wide service, which the host serves.
    static DialogService *create(QQmlEngine *, QJSEngine *);

    // A yes/no question (a ConfirmDialog): true only when the confirm
    // button was pressed.
    virtual QCoro::Task<bool> confirm(QString confirmLabel, QString title, QString message = {});

    // A form: the QML file's component shown as a dialog with the initial
    // properties (its "route" property, when it has one, gets the route).
    // The map the form closes with (route.done({...})); absent when it
    // closes without one.
    virtual QCoro::Task<std::optional<QVariantMap>> form(QUrl source, QVariantMap properties = {},
                                                         bool dismissible = true);

    // Whether a host is there to draw dialogs.
    bool hasHost() const { return bool(host_); }

    // The host's side. attach: the item that shows the requests (its
    // function show(request, dialog)); a later host replaces it.
    Q_INVOKABLE void attach(QObject *host);
    // The request's dialog route is open; its destruction settles the
    // request if nothing else did.
    Q_INVOKABLE void opened(int request, QObject *route);
    // The request's dialog closed with the value (undefined: without one).
    // Only the first settling of a request counts.
    Q_INVOKABLE void settle(int request, const QVariant &value);

protected:
    // Made once for the process, or as a test double; never by QML.
    explicit DialogService(QObject *parent = nullptr);

    // Hands the dialog to the host and waits for its value; an invalid
    // value when it closes without one or when there is no host.
    QCoro::Task<QVariant> ask(QVariantMap dialog);

private:
    class Pending;
    static DialogService *processWide();

    QPointer<QObject> host_;
    QHash<int, std::shared_ptr<Pending>> pending_;
    int lastRequest_ = 0;
};

} // namespace velmora
