#pragma once

#include "state/session.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

namespace velmora {

// The boot screen's text for a failure that is not a BootError.
extern const QString unexpectedErrorText;

// Runs the boot sequence for the root view and holds its outcome: the
// session once booted, else the text of the failure or the blocked notice.
class AppBoot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString url READ url NOTIFY changed)
    Q_PROPERTY(QString updateEndpoint READ updateEndpoint NOTIFY changed)
    Q_PROPERTY(velmora::Session *session READ session NOTIFY changed)

public:
    enum class Phase { Booting, Ready, Failed, Blocked };
    Q_ENUM(Phase)

    static AppBoot *instance();
    static AppBoot *create(QQmlEngine *, QJSEngine *);

    Phase phase() const { return phase_; }
    QString title() const { return title_; }
    QString message() const { return message_; }
    QString url() const { return url_; }
    QString updateEndpoint() const { return updateEndpoint_; }
    Session *session() const { return session_; }

    // Boots (again, after a failure); does nothing while booting or once booted.
    Q_INVOKABLE void start();
    // The same, awaitable.
    QCoro::Task<> run();

    // Opens the site's page in the browser through openExternal (http and
    // https only; anything else is refused there and logged).
    Q_INVOKABLE void openSite(const QString &url);
    // The required update dialog over the blocked screen (the context item's
    // window): the blocked result's feed, site page and title. Closing the
    // dialog returns to the blocked screen; nothing is unblocked.
    Q_INVOKABLE void showRequiredUpdate(QObject *context);

    // What a boot attempt runs; bootstrap unless a test puts another in.
    using BootFunction = std::function<QCoro::Task<BootResult>()>;
    void setBootFunction(BootFunction boot) { boot_ = std::move(boot); }
    // Back to the state before the first boot (tests).
    void reset();

signals:
    void changed();

private:
    explicit AppBoot(QObject *parent = nullptr) : QObject(parent) { }

    Phase phase_ = Phase::Booting;
    bool running_ = false;
    QString title_, message_, url_, updateEndpoint_;
    BootFunction boot_;
    QPointer<Session> session_;
};

} // namespace velmora
