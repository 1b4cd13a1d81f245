#pragma once

#include "player/playerbackend.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <deque>

namespace velmora::testing {

// A scripted player back-end: it records every call, answers on a later
// turn of the event loop (or when the test releases held answers), echoes
// what libmpv would report for the properties it is given, and lets the
// test report anything else.
class FakeBackend : public PlayerBackend
{
    Q_OBJECT

public:
    struct Call
    {
        QString kind; // "set" or "command"
        QStringList args; // name and value, or the command's arguments
    };

    explicit FakeBackend(PlayerConfig config = {}, QObject *parent = nullptr);

    PlayerConfig config;
    QList<Call> calls;
    QStringList observedNames;
    // Properties and commands (by name) that fail with this text.
    QHash<QString, QString> failing;
    // Properties this player does not have ("property not found").
    QSet<QString> missing;
    // Keep answers until release().
    bool holdReplies = false;
    // A loaded file starts as soon as its load is answered.
    bool autoStart = true;
    // Tells a property as libmpv does: only a value other than the one it
    // told last, and, observed again, its value now. Otherwise every report
    // is told and observing tells nothing.
    bool tellsOnlyChanges = false;
    // Properties that libmpv reports back when set.
    QSet<QString> echoed{QStringLiteral("pause"), QStringLiteral("volume"), QStringLiteral("speed"),
                         QStringLiteral("aid"),   QStringLiteral("sid"),    QStringLiteral("mute")};

    QCoro::Task<> setProperty(QString name, QString value) override;
    QCoro::Task<QVariant> command(QStringList arguments) override;
    void observe(const QString &name, Format format) override;
    void clearVideo() override;

    // How often the picture was cleared, and how many calls had been made
    // by the last time.
    int clears = 0;
    qsizetype callsBeforeClear = -1;

    // Answers every held call, in order.
    void release();

    // What the test makes the player report.
    void report(const QString &name, const QVariant &value);
    // The property's value goes (unavailable) without being told, as libmpv
    // that has not read it since.
    void unsetUntold(const QString &name);
    void startFile(); // the last loaded file starts
    void endFile(const QString &error); // the current file ends
    void log(const QString &prefix, const QString &level, const QString &text);
    // A file of the given duration (seconds) has loaded: duration, position 0.
    void loaded(double durationSeconds);

    // The calls of one kind or name, in order.
    QList<QStringList> commands(const QString &name = {}) const;
    QStringList setValues(const QString &name) const;
    // Every "set" name, in order.
    QStringList setNames() const;
    qint64 lastEntry() const { return nextEntry_ - 1; }
    qint64 currentEntry() const { return currentEntry_; }

private:
    void answer(std::shared_ptr<PlayerReply> reply, int error, QString text, QVariant result,
                std::function<void()> after);

    std::deque<std::function<void()>> held_;
    // The properties' values now and as last told (tellsOnlyChanges).
    QHash<QString, QVariant> values_;
    QHash<QString, QVariant> told_;
    qint64 nextEntry_ = 1;
    qint64 currentEntry_ = 0;
};

// The seeks the back-end was asked for, each as its arguments joined by a
// blank ("12.5 absolute").
inline QStringList seeks(const FakeBackend *fake)
{
    QStringList out;
    for (const QStringList &c : fake->commands(QStringLiteral("seek")))
        out << c.mid(1).join(u' ');
    return out;
}

} // namespace velmora::testing
