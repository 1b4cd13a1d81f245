#pragma once

#include "core/base/errors.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>

namespace velmora {

// A failure reported by the player (libmpv's error text, or why a call could
// not be made).
class PlayerError : public AppError
{
public:
    using AppError::AppError;
};

// A property the player does not have at all (an older libmpv): setting it
// can never succeed.
class MissingPropertyError : public PlayerError
{
public:
    using PlayerError::PlayerError;
};

// libmpv's code for a property name it does not know, which every back-end
// answers with for such a name.
constexpr int propertyNotFoundCode = -8;

// The failure of setting the property: MissingPropertyError for
// propertyNotFoundCode, else PlayerError ("set NAME: TEXT").
[[noreturn]] void throwSetFailure(const QString &name, int code, const QString &text);

// What a player is made with: options set before it starts, in order, and
// the lowest level of the log messages it reports.
struct PlayerConfig
{
    QList<QPair<QString, QString>> options;
    // Set after those, before the player starts; a player that does not
    // know one starts without it.
    QList<QPair<QString, QString>> optionalOptions;
    QString logLevel = QStringLiteral("warn");
};

// The answer to one asynchronous call of a player back-end. The back-end
// completes it once, on the UI thread; the caller awaits it.
class PlayerReply
{
public:
    // 0, or the back-end's error code with its text.
    int error = 0;
    QString errorText;
    QVariant result;

    bool done() const { return done_; }
    void complete(int errorCode, QString text, QVariant value);

    struct Awaiter
    {
        std::shared_ptr<PlayerReply> reply;
        bool await_ready() const noexcept { return reply->done_; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { reply->waiter_ = waiter; }
        std::shared_ptr<PlayerReply> await_resume() const noexcept { return reply; }
    };

private:
    bool done_ = false;
    std::coroutine_handle<> waiter_;
};

inline PlayerReply::Awaiter awaitReply(std::shared_ptr<PlayerReply> reply)
{
    return PlayerReply::Awaiter{std::move(reply)};
}

// The small interface the player is driven through: libmpv's client API in
// the shape this client uses it. Everything runs on the UI thread; nothing
// blocks it. The libmpv back-end is MpvBackend; tests use a scripted fake.
class PlayerBackend : public QObject
{
    Q_OBJECT

public:
    enum class Format { Text, Flag, Number, Node };

    using QObject::QObject;

    // Sets a property from its text form; fails with PlayerError.
    virtual QCoro::Task<> setProperty(QString name, QString value) = 0;
    // Runs a command and gives its result (libmpv's node as a QVariant);
    // fails with PlayerError.
    virtual QCoro::Task<QVariant> command(QStringList arguments) = 0;
    // Reports the property through propertyChanged now and at every change.
    // Observing it again reports it afresh: its value now, even when that is
    // the value last reported, and every change from there.
    virtual void observe(const QString &name, Format format) = 0;

    // The object the video view draws from, or null for a player without
    // a picture.
    virtual QObject *video() const { return nullptr; }
    // Completes once the video output can take a file (at once without one).
    virtual QCoro::Task<> videoReady();
    // The picture turns black at once and stays so until a file that starts
    // after this call shows its first frame, so that the next file does not
    // open over the last one's picture (nothing for a player without one).
    virtual void clearVideo() { }

signals:
    // An unavailable value is an invalid QVariant; texts are QStrings,
    // flags bools, numbers doubles, nodes lists and maps.
    void propertyChanged(const QString &name, const QVariant &value);
    // A file of the playlist (libmpv's playlist entry id) began or ended;
    // error is empty unless it ended with one.
    void fileStarted(qint64 entryId);
    void fileEnded(qint64 entryId, const QString &error);
    // A log message of the requested level or above ("error", "warn", …).
    void logMessage(const QString &prefix, const QString &level, const QString &text);
};

using PlayerBackendFactory = std::function<std::unique_ptr<PlayerBackend>(const PlayerConfig &config)>;

// What makes a factory's next player quick to make, done beforehand on a
// thread of the pool: loading the player's library and starting a player with
// the configuration, which the factory then only wraps. It makes no Qt object
// and may fail silently (the factory then does the work itself and fails as
// it would have).
using PlayerBackendWarmUp = std::function<void(const PlayerConfig &config)>;

} // namespace velmora
