#pragma once

#include "state/session.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velmora {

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
    Session *session() const { return session_; }

    // Boots (again, after a failure); does nothing while booting or once booted.
    Q_INVOKABLE void start();
    // The same, awaitable.
    QCoro::Task<> run();

signals:
    void changed();

private:
    explicit AppBoot(QObject *parent = nullptr) : QObject(parent) {}

    Phase phase_ = Phase::Booting;
    bool running_ = false;
    QString title_, message_, url_;
    QPointer<Session> session_;
};

} // namespace velmora
