/*
 * Plays the player from memory. setProperty() and command() record the call, choose its outcome
 * from the missing and failing sets and wait for a reply that answer() completes, either on a
 * later turn of the event loop or when release() runs. A success may have a follow-up, such as an
 * echoed property or a started file, which comes after the reply is completed. Reported values are
 * kept so that, with tellsOnlyChanges, repeats are held back and observing tells the present
 * value.
 */
#include "fakebackend.h"

#include <QTimer>
#include <QVariantMap>

namespace velmora::testing {

FakeBackend::FakeBackend(PlayerConfig config, QObject *parent) : PlayerBackend(parent), config(std::move(config)) { }

void FakeBackend::answer(std::shared_ptr<PlayerReply> reply, int error, QString text, QVariant result,
                         std::function<void()> after)
{
    // Everything is captured by value because this runs after answer() has returned.
    auto run = [reply, error, text, result, after] {
        reply->complete(error, text, result);
        if (after)
            after();
    };
    // The flag is read for each call, so turning it off later does not free answers already held.
    if (holdReplies)
        held_.push_back(run);
    else
        QTimer::singleShot(0, this, run);
}

void FakeBackend::clearVideo()
{
    ++clears;
    // Lets a test check the order: a clear made after three recorded calls stores 3.
    callsBeforeClear = calls.size();
}

void FakeBackend::release()
{
    while (!held_.empty()) {
        // Taken off the queue before it runs, since running it can lead to new calls that add to
        // the queue. The loop answers those too.
        auto run = std::move(held_.front());
        held_.pop_front();
        run();
    }
}

QCoro::Task<> FakeBackend::setProperty(QString name, QString value)
{
    // Recorded before the outcome is known, so failed calls are listed as well.
    calls.append({QStringLiteral("set"), {name, value}});
    auto reply = std::make_shared<PlayerReply>();
    const bool absent = missing.contains(name);
    const bool fails = absent || failing.contains(name);
    std::function<void()> after;
    if (!fails && echoed.contains(name)) {
        after = [this, name, value] {
            // Echoes carry typed values, not the text that was set: "yes" becomes true, and a
            // volume of "50" becomes 50.0.
            if (name == u"pause" || name == u"mute")
                report(name, value == u"yes");
            else if (name == u"volume" || name == u"speed")
                report(name, value.toDouble());
            else
                report(name, value);
        };
    }
    // Missing wins over failing when a name is in both.
    answer(reply,
           absent      ? propertyNotFoundCode
               : fails ? -1
                       : 0,
           absent ? QStringLiteral("property not found") : failing.value(name), {}, after);
    auto answered = co_await awaitReply(reply);
    if (answered->error < 0)
        throwSetFailure(name, answered->error, answered->errorText);
}

QCoro::Task<QVariant> FakeBackend::command(QStringList arguments)
{
    calls.append({QStringLiteral("command"), arguments});
    const QString name = arguments.value(0);
    auto reply = std::make_shared<PlayerReply>();
    const bool fails = failing.contains(name);
    QVariant result;
    std::function<void()> after;
    if (!fails && name == u"loadfile") {
        // The id is taken at the call, not at the answer: the first load gets 1, the next 2. A
        // failing load uses none.
        const qint64 entry = nextEntry_++;
        result = QVariantMap{{QStringLiteral("playlist_entry_id"), entry}};
        if (autoStart)
            after = [this] { startFile(); };
    }
    answer(reply, fails ? -1 : 0, failing.value(name), result, after);
    auto answered = co_await awaitReply(reply);
    if (answered->error < 0)
        throw PlayerError(name + QStringLiteral(": ") + answered->errorText);
    QVariant value = answered->result;
    co_return value;
}

void FakeBackend::observe(const QString &name, Format)
{
    observedNames.append(name);
    if (!tellsOnlyChanges)
        return;
    // A property without a value is told as an invalid QVariant, and that counts as told.
    const QVariant value = values_.value(name);
    told_.insert(name, value);
    emit propertyChanged(name, value);
}

void FakeBackend::report(const QString &name, const QVariant &value)
{
    values_.insert(name, value);
    // Reports of 5, 5 and 7 emit 5 and 7. The stored value is updated either way.
    if (tellsOnlyChanges) {
        const auto last = told_.constFind(name);
        if (last != told_.constEnd() && *last == value)
            return;
        told_.insert(name, value);
    }
    emit propertyChanged(name, value);
}

void FakeBackend::unsetUntold(const QString &name)
{
    // told_ keeps its entry, so reporting the old value again stays silent, while observing again
    // tells an invalid value.
    values_.remove(name);
}

void FakeBackend::startFile()
{
    // Takes the newest id, whichever load led here; before the first load it is 0.
    currentEntry_ = lastEntry();
    emit fileStarted(currentEntry_);
}

void FakeBackend::endFile(const QString &error)
{
    emit fileEnded(currentEntry_, error);
}

void FakeBackend::log(const QString &prefix, const QString &level, const QString &text)
{
    emit logMessage(prefix, level, text);
}

void FakeBackend::loaded(double durationSeconds)
{
    report(QStringLiteral("core-idle"), false);
    report(QStringLiteral("duration"), durationSeconds);
    report(QStringLiteral("time-pos"), 0.0);
}

QList<QStringList> FakeBackend::commands(const QString &name) const
{
    QList<QStringList> out;
    for (const Call &c : calls) {
        // An empty name selects every command.
        if (c.kind == u"command" && (name.isEmpty() || c.args.value(0) == name))
            out.append(c.args);
    }
    return out;
}

QStringList FakeBackend::setValues(const QString &name) const
{
    QStringList out;
    for (const Call &c : calls) {
        if (c.kind == u"set" && c.args.value(0) == name)
            out.append(c.args.value(1));
    }
    return out;
}

QStringList FakeBackend::setNames() const
{
    QStringList out;
    for (const Call &c : calls) {
        if (c.kind == u"set")
            out.append(c.args.value(0));
    }
    return out;
}

} // namespace velmora::testing
